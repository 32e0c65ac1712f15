// The floor of a window that draws text: opens the toolkit's face for the
// menu bar ("sans", 12 px) through the font library as any Xft program does
// (configuration and all), maps a window of the program's size where the
// program's goes, and on each Expose fills it with the client area's grey
// (808080) and draws one line of black text where the menu bar's first item
// is. Runs until it is killed.
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  int screen = DefaultScreen(d);
  XftFont* font = XftFontOpenName(d, screen, "sans:pixelsize=12");
  if (!font) return 1;
  const int width = 577, height = 170;
  Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 40, 40, width, height, 0, BlackPixel(d, screen),
                                 WhitePixel(d, screen));
  XSelectInput(d, w, ExposureMask);
  XMapWindow(d, w);
  Visual* visual = DefaultVisual(d, screen);
  Colormap colormap = DefaultColormap(d, screen);
  XftDraw* draw = XftDrawCreate(d, w, visual, colormap);
  XRenderColor grey_value = {0x8080, 0x8080, 0x8080, 0xffff}, black_value = {0, 0, 0, 0xffff};
  XftColor grey, black;
  if (!draw || !XftColorAllocValue(d, visual, colormap, &grey_value, &grey) ||
      !XftColorAllocValue(d, visual, colormap, &black_value, &black))
    return 1;
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != Expose || e.xexpose.count != 0) continue;
    XftDrawRect(draw, &grey, 0, 0, width, height);
    XftDrawStringUtf8(draw, &black, font, 12, 14, (const FcChar8*)"Host  Help", 10);
    XFlush(d);
  }
}
