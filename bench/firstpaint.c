// Time from starting a program to the first pixel its window draws.
//   firstpaint X Y RRGGBB -- COMMAND ARGS...
// Starts COMMAND and watches the root window for the first top-level window
// larger than 10x10 to be mapped; then reads back the screen pixel at (X, Y)
// inside that window until it has the colour RRGGBB. Prints
//   PID MAP_MS PAINT_MS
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

int main(int argc, char** argv) {
  if (argc < 6 || strcmp(argv[4], "--") != 0) {
    fprintf(stderr, "usage: firstpaint X Y RRGGBB -- COMMAND ARGS...\n");
    return 2;
  }
  int x = atoi(argv[1]), y = atoi(argv[2]);
  unsigned long want = strtoul(argv[3], NULL, 16);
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
  if (posix_spawnp(&pid, argv[5], &quiet, NULL, &argv[5], environ) != 0) {
    perror(argv[5]);
    return 1;
  }
  double map = -1, paint = -1;
  Window w = AwaitMap(d, start);
  if (w) {
    map = Ms() - start;
    while (Ms() - start < kLimitMs) {
      if (HasColour(d, w, x, y, want)) {
        paint = Ms() - start;
        break;
      }
      usleep(250);
    }
  }
  printf("%d %.2f %.2f\n", (int)pid, map, paint);
  return 0;
}
