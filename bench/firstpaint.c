// Time from starting a program to the first pixel its window draws, and to
// its first painted text.
//   firstpaint X Y RRGGBB [TX TY TW TH] -- COMMAND ARGS...
// Starts COMMAND and watches the root window for the first top-level window
// larger than 10x10 to be mapped; then reads back the screen pixel at (X, Y)
// inside that window until it has the colour RRGGBB (the first probe) and,
// when a rectangle is given, the rectangle until it holds text (the second):
// at least 4 dark pixels (every channel below 0x40) on a mostly light ground
// (at least 60 % with every channel 0x70 or more, at most 25 % dark), so that
// neither a background alone nor the screen showing through counts. Prints
//   PID MAP_MS PAINT_MS [TEXT_MS]
// with -1 for what did not happen within 20 s. The program is left running
// for the caller to end (PID).
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static const double kLimitMs = 20000;

static double Ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

// The first big enough window mapped on the root, or 0 by the deadline.
static Window AwaitMap(Display* d, double start) {
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != MapNotify || e.xmap.event != DefaultRootWindow(d)) continue;
      XWindowAttributes a;
      if (XGetWindowAttributes(d, e.xmap.window, &a) && a.width > 10 && a.height > 10) return e.xmap.window;
    }
    double left = kLimitMs - (Ms() - start);
    if (left <= 0) return 0;
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, (int)left + 1);
  }
}

static int HasColour(Display* d, Window w, int x, int y, unsigned long want) {
  int rx, ry;
  Window child;
  if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child)) return 0;
  XImage* image = XGetImage(d, DefaultRootWindow(d), rx, ry, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel == want;
}

static int HasText(Display* d, Window w, int x, int y, int width, int height) {
  int rx, ry;
  Window child;
  if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child)) return 0;
  XImage* image = XGetImage(d, DefaultRootWindow(d), rx, ry, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  if (!image) return 0;
  long dark = 0, light = 0, all = (long)width * height;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      unsigned long p = XGetPixel(image, i, j);
      unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r < 0x40 && g < 0x40 && b < 0x40) ++dark;
      else if (r >= 0x70 && g >= 0x70 && b >= 0x70) ++light;
    }
  XDestroyImage(image);
  return dark >= 4 && light * 10 >= all * 6 && dark * 4 <= all;
}

int main(int argc, char** argv) {
  int command = argc > 4 && strcmp(argv[4], "--") == 0 ? 5 : argc > 8 && strcmp(argv[8], "--") == 0 ? 9 : 0;
  if (command == 0 || command >= argc) {
    fprintf(stderr, "usage: firstpaint X Y RRGGBB [TX TY TW TH] -- COMMAND ARGS...\n");
    return 2;
  }
  int x = atoi(argv[1]), y = atoi(argv[2]);
  unsigned long want = strtoul(argv[3], NULL, 16);
  int text_probe = command == 9;
  int tx = 0, ty = 0, tw = 0, th = 0;
  if (text_probe) {
    tx = atoi(argv[4]), ty = atoi(argv[5]), tw = atoi(argv[6]), th = atoi(argv[7]);
    if (tw <= 0 || th <= 0) return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "firstpaint: no X display\n");
    return 1;
  }
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);

  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  double start = Ms();
  pid_t pid;
  if (posix_spawnp(&pid, argv[command], &quiet, NULL, &argv[command], environ) != 0) {
    perror(argv[command]);
    return 1;
  }
  double map = -1, paint = -1, text = -1;
  Window w = AwaitMap(d, start);
  if (w) {
    map = Ms() - start;
    while (Ms() - start < kLimitMs) {
      if (paint < 0 && HasColour(d, w, x, y, want)) paint = Ms() - start;
      if (paint >= 0 && (!text_probe || HasText(d, w, tx, ty, tw, th))) {
        if (text_probe) text = Ms() - start;
        break;
      }
      usleep(250);
    }
  }
  if (text_probe) printf("%d %.2f %.2f %.2f\n", (int)pid, map, paint, text);
  else printf("%d %.2f %.2f\n", (int)pid, map, paint);
  return 0;
}
