// Device contexts, stock objects, brushes and text output. What is drawn is
// kept as text runs with their place and colours, so a test can read a row
// and a display can draw it in its own font.
#include <algorithm>
#include <map>

#include "display/display.h"
#include "user/internal.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {
namespace {

// Stock handles are this base plus the stock index, far above where device contexts (0x200) and
// created brushes (0x600) start, so a handle's number tells the kinds apart.
constexpr HGDIOBJ kStockBase = 0x7E00;

struct DC {
  HWND hwnd = 0;
  HGDIOBJ font = kStockBase + SYSTEM_FONT;
  COLORREF fg = RGB(0, 0, 0);
  COLORREF bg = RGB(255, 255, 255);
  bool paint = false;
  RECT clip{};
};

// All state shared by the calls below. A handle is just a key into one of these maps, so erasing
// the entry is what ends the object.
struct Gdi {
  std::map<HDC, DC> dcs;
  HDC next_dc = 0x200;
  std::map<HBRUSH, COLORREF> brushes;
  HBRUSH next_brush = 0x600;
};

Gdi& TheGdi() {
  static Gdi g;
  // The callback calls TheGdi() again, so it may only run after this static is built. It replaces
  // the whole state: open contexts and brushes are gone and numbering starts over.
  static const ResetWithPlatform reset([] { TheGdi() = Gdi{}; });
  return g;
}

HDC NewDC(HWND hwnd, bool paint) {
  Gdi& g = TheGdi();
  HDC h = g.next_dc++;
  // Handles run from 0x200 to 0x5EF, 1008 of them, and then start again, which keeps them below
  // the first brush handle.
  if (g.next_dc >= 0x5F0) g.next_dc = 0x200;
  DC dc;
  dc.hwnd = hwnd;
  dc.paint = paint;
  g.dcs[h] = dc;
  return h;
}

// Turns a font handle into the stock index the display measures by; a handle outside the 32 stock
// places counts as the system font.
int StockFontOf(HGDIOBJ font) {
  if (font >= kStockBase && font < kStockBase + 32) return font - kStockBase;
  return SYSTEM_FONT;
}

// Ranges are half open, so 0..10 and 10..20 do not meet. An empty range meets another only when
// strictly inside it, not at its start.
bool Intersects(int a0, int a1, int b0, int b1) { return a0 < b1 && b0 < a1; }

// Clears the part of each run that lies under the rectangle, character by
// character, as painting over it would.
void EraseRect(Window& w, int left, int top, int right, int bottom) {
  std::vector<TextRun> kept;
  Display& d = TheDisplay();
  for (TextRun& r : w.runs) {
    if (!Intersects(r.y, r.y + r.h, top, bottom) || !Intersects(r.x, r.x + r.w, left, right)) {
      kept.push_back(r);
      continue;
    }
    // The characters left of the rectangle stay, and so do those right of it.
    int n = static_cast<int>(r.text.size());
    // With characters 8 wide, a run "ABCDEF" at x 0 and an erased range 12..28: only A ends by 12,
    // so keep_left is 1. The second loop stops at start 4, as E begins at 32. "A" and "EF" remain;
    // B and D go whole though only partly covered.
    int keep_left = 0;
    while (keep_left < n && r.x + d.TextWidth(r.font, r.text.c_str(), keep_left + 1) <= left) ++keep_left;
    if (keep_left > 0) {
      TextRun a = r;
      a.text = r.text.substr(0, keep_left);
      a.w = d.TextWidth(r.font, a.text.c_str(), keep_left);
      kept.push_back(a);
    }
    int start = keep_left;
    while (start < n && r.x + d.TextWidth(r.font, r.text.c_str(), start) < right) ++start;
    if (start < n) {
      TextRun b = r;
      // The place is measured over the whole prefix of the old run, so the characters that remain
      // do not shift.
      b.x = r.x + d.TextWidth(r.font, r.text.c_str(), start);
      b.text = r.text.substr(start);
      b.w = d.TextWidth(r.font, b.text.c_str(), static_cast<int>(b.text.size()));
      kept.push_back(b);
    }
  }
  w.runs.swap(kept);
}

RECT ClientRect(const Window& w) {
  RECT r{};
  r.right = static_cast<INT16>(ClientWidth(w));
  r.bottom = static_cast<INT16>(ClientHeight(w));
  return r;
}

// Clips the rectangle to the client area and merges it into the one pending box. The box only
// grows: 0..10 joined with 50..60 gives 0..60, the gap included. A rectangle that is empty after
// clipping changes nothing, not even the erase flag.
void AddUpdate(Window& w, RECT r, bool erase) {
  RECT c = ClientRect(w);
  r.left = std::max(r.left, c.left);
  r.top = std::max(r.top, c.top);
  r.right = std::min(r.right, c.right);
  r.bottom = std::min(r.bottom, c.bottom);
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (!w.has_update) {
    w.update = r;
    w.has_update = true;
  } else {
    w.update.left = std::min(w.update.left, r.left);
    w.update.top = std::min(w.update.top, r.top);
    w.update.right = std::max(w.update.right, r.right);
    w.update.bottom = std::max(w.update.bottom, r.bottom);
  }
  // One request to erase holds for the whole merged box until the update is taken.
  if (erase) w.erase = true;
}

}  // namespace

// Any handle that is neither a live created brush nor the black stock brush gives white.
COLORREF BrushColor(HBRUSH brush) {
  auto it = TheGdi().brushes.find(brush);
  if (it != TheGdi().brushes.end()) return it->second;
  if (brush == kStockBase + BLACK_BRUSH) return RGB(0, 0, 0);
  return RGB(255, 255, 255);
}

// Looks at each top-level window before its children. The update is left pending, so the same
// window is found again on the next call until BeginPaint clears it.
bool TakePaint(MSG* msg) {
  for (HWND h : TheWindows().TopLevel()) {
    std::vector<HWND> order{h};
    for (HWND c : TheWindows().Children(h)) order.push_back(c);
    for (HWND x : order) {
      Window* w = TheWindows().Get(x);
      if (w && w->has_update && w->visible) {
        *msg = MSG{x, WM_PAINT, 0, 0, 0, {0, 0}};
        return true;
      }
    }
  }
  return false;
}

}  // namespace w16

using w16::TheGdi;

HDC GetDC(HWND hwnd) { return w16::NewDC(hwnd, false); }

int ReleaseDC(HWND, HDC dc) { return TheGdi().dcs.erase(dc) ? 1 : 0; }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  if (!ps) return 0;
  *ps = PAINTSTRUCT{};
  if (!w) return 0;
  RECT r = w->has_update ? w->update : RECT{};
  if (w->has_update && w->erase) {
    w16::EraseRect(*w, r.left, r.top, r.right, r.bottom);
    w16::TheDisplay().Changed(hwnd, w16::Aspect::Client);
  }
  // Cleared before the caller draws, so an InvalidateRect made during painting starts a new update
  // instead of being lost at EndPaint.
  w->has_update = false;
  w->erase = false;
  HDC dc = w16::NewDC(hwnd, true);
  TheGdi().dcs[dc].clip = r;
  ps->hdc = dc;
  // The caller is not asked to erase, as any erasing due was done above.
  ps->fErase = FALSE;
  ps->rcPaint = r;
  return dc;
}

void EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (ps) TheGdi().dcs.erase(ps->hdc);
}

HGDIOBJ GetStockObject(int index) { return static_cast<HGDIOBJ>(w16::kStockBase + index); }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  auto it = TheGdi().dcs.find(dc);
  if (it == TheGdi().dcs.end()) return 0;
  // Only fonts are remembered. Another object is handed back as if it had been selected already,
  // so selecting the returned handle later does no harm.
  if (obj >= w16::kStockBase + ANSI_FIXED_FONT && obj <= w16::kStockBase + SYSTEM_FONT + 4) {
    HGDIOBJ old = it->second.font;
    it->second.font = obj;
    return old;
  }
  return obj;
}

BOOL DeleteObject(HGDIOBJ obj) { return TheGdi().brushes.erase(obj) ? TRUE : FALSE; }

HBRUSH CreateSolidBrush(COLORREF color) {
  HBRUSH h = TheGdi().next_brush++;
  TheGdi().brushes[h] = color;
  return h;
}

// An unknown context still succeeds, with the system font's metrics; only a null `tm` fails.
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  auto it = TheGdi().dcs.find(dc);
  if (!tm) return FALSE;
  int font = it == TheGdi().dcs.end() ? SYSTEM_FONT : w16::StockFontOf(it->second.font);
  *tm = w16::TheDisplay().FontMetrics(font);
  return TRUE;
}

// The colour is copied into each run by TextOut, so a change affects later output only.
COLORREF SetTextColor(HDC dc, COLORREF color) {
  auto it = TheGdi().dcs.find(dc);
  if (it == TheGdi().dcs.end()) return 0;
  COLORREF old = it->second.fg;
  it->second.fg = color;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  auto it = TheGdi().dcs.find(dc);
  if (it == TheGdi().dcs.end()) return 0;
  COLORREF old = it->second.bg;
  it->second.bg = color;
  return old;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  auto it = TheGdi().dcs.find(hdc);
  if (it == TheGdi().dcs.end() || !text || count < 0) return FALSE;
  w16::DC& dc = it->second;
  w16::Window* w = w16::TheWindows().Get(dc.hwnd);
  if (!w) return dc.hwnd == 0;  // the screen's context draws nowhere we keep
  int font = w16::StockFontOf(dc.font);
  w16::Display& d = w16::TheDisplay();
  TEXTMETRIC tm = d.FontMetrics(font);
  w16::TextRun run;
  run.x = x;
  run.y = y;
  run.text.assign(text, static_cast<size_t>(count));
  run.w = d.TextWidth(font, run.text.c_str(), count);
  run.h = tm.tmHeight;
  run.fg = dc.fg;
  run.bg = dc.bg;
  run.font = font;
  // Output is clipped to the client area, and while painting to the update
  // rectangle.
  RECT clip = w16::ClientRect(*w);
  if (dc.paint) clip = dc.clip;
  // Clipping takes or drops a run as a whole: one that reaches into the clip is stored complete.
  // The width counts as at least 1, so text measured as 0 wide at the clip's left edge is not
  // dropped.
  if (!w16::Intersects(run.y, run.y + run.h, clip.top, clip.bottom) ||
      !w16::Intersects(run.x, run.x + std::max(run.w, 1), clip.left, clip.right))
    return TRUE;
  if (count == 0) return TRUE;  // no characters, no opaque box
  // Old text under the new box must go before the run is added, or the new run would erase itself.
  w16::EraseRect(*w, run.x, run.y, run.x + run.w, run.y + run.h);
  w->runs.push_back(run);
  d.Changed(dc.hwnd, w16::Aspect::Client);
  return TRUE;
}

// Only records the area; TakePaint or UpdateWindow later turns it into WM_PAINT. A hidden window
// keeps its update until it is shown.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  if (!w) return;
  RECT r = rect ? *rect : w16::ClientRect(*w);
  w16::AddUpdate(*w, r, erase != FALSE);
}

void UpdateWindow(HWND hwnd) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  if (w && w->visible && w->has_update) SendMessage(hwnd, WM_PAINT, 0, 0);
}

// Moves the stored runs rather than pixels. Both rectangles are ignored: the whole client area
// scrolls.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT*, const RECT*) {
  w16::Window* w = w16::TheWindows().Get(hwnd);
  if (!w || (dx == 0 && dy == 0)) return;
  RECT c = w16::ClientRect(*w);
  std::vector<w16::TextRun> moved;
  for (w16::TextRun r : w->runs) {
    r.x += dx;
    r.y += dy;
    if (r.y + r.h > c.top && r.y < c.bottom && r.x + r.w > c.left && r.x < c.right) moved.push_back(r);
  }
  w->runs.swap(moved);
  // A pending update moves with the contents; what leaves the client area
  // needs no paint.
  if (w->has_update) {
    RECT u = w->update;
    bool erase = w->erase;
    // Cleared first, or AddUpdate would merge the moved box with the old one. In a client area 100
    // high, an update of 80..100 scrolled by -20 becomes 60..80, and the uncovered strip then
    // extends it to 60..100.
    w->has_update = false;
    w->erase = false;
    u.left = static_cast<INT16>(u.left + dx);
    u.right = static_cast<INT16>(u.right + dx);
    u.top = static_cast<INT16>(u.top + dy);
    u.bottom = static_cast<INT16>(u.bottom + dy);
    w16::AddUpdate(*w, u, erase);
  }
  // Whatever scrolled into view is empty: it is erased and painted anew.
  // Scrolling both ways uncovers a strip along each edge.
  auto uncover = [&](RECT strip) {
    w16::EraseRect(*w, strip.left, strip.top, strip.right, strip.bottom);
    w16::AddUpdate(*w, strip, true);
  };
  if (dy != 0) {
    RECT strip = c;
    // A dy of -20 at height 100 uncovers 80..100. One of -150 would give -50, which is held to 0,
    // so the strip is the whole client area.
    if (dy < 0) strip.top = static_cast<INT16>(std::max<int>(c.top, c.bottom + dy));
    else strip.bottom = static_cast<INT16>(std::min<int>(c.bottom, c.top + dy));
    uncover(strip);
  }
  // After a scroll both ways the full-width and full-height strips merge into one box covering the
  // whole client area.
  if (dx != 0) {
    RECT strip = c;
    if (dx < 0) strip.left = static_cast<INT16>(std::max<int>(c.left, c.right + dx));
    else strip.right = static_cast<INT16>(std::min<int>(c.right, c.left + dx));
    uncover(strip);
  }
  w16::TheDisplay().Changed(hwnd, w16::Aspect::Client);
}
