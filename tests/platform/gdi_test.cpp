// The GDI model: text runs clipped to the client area, opaque text over older
// text, ScrollWindow, BeginPaint's erasing, and when WM_PAINT comes.
#include "case_name.h"
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "user/window.h"
#include "w16api.h"
#include "w16headless.h"
#include "w16test.h"

namespace {

// The window's client area: 200 by 75 pixels, five rows of the 7 x 15 font.
constexpr int kClientW = 200;
constexpr int kClientH = 75;
// Added to the outer height given to CreateWindow, because the caption takes its share of the
// window. SetUp asserts that the client area then measures exactly 200 by 75, so this value has to
// agree with the platform's caption height.
constexpr int kCaption = 20;

// Probe is a plain function and cannot reach the fixture, so it reports through these globals.
// SetUp clears them, so nothing carries over from one case to the next.
std::vector<std::string> g_log;
std::vector<RECT> g_paint_rects;
// Drawing to do between BeginPaint and EndPaint. While it is empty a paint still validates and
// erases but draws nothing, which is what the scroll cases rely on.
std::function<void(HDC)> g_paint;

LRESULT Probe(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint validates the window. Without it the update region would stay and WM_PAINT
      // would keep coming. The rectangle is recorded before any drawing.
      HDC dc = BeginPaint(hwnd, &ps);
      g_paint_rects.push_back(ps.rcPaint);
      if (g_paint) g_paint(dc);
      EndPaint(hwnd, &ps);
      g_log.push_back("paint");
      return 0;
    }
    case WM_USER:
      g_log.push_back("posted " + std::to_string(wParam));
      return 0;
    case WM_USER + 1:  // a handler that posts more work
      g_log.push_back("posting");
      // Goes to the end of the queue during dispatch, carrying the same number, so the log shows
      // where the late message lands relative to the paint.
      PostMessage(hwnd, WM_USER, wParam, 0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Rectangles compared as text, so a failure shows them.
std::string Str(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

// Sets font and colours on every call, so it depends on nothing left in the device context,
// whether that came from GetDC or BeginPaint. The length is passed explicitly, so an empty string
// reaches TextOut as a count of 0.
void Draw(HDC dc, int x, int y, const std::string& text, COLORREF fg = RGB(255, 255, 255),
          COLORREF bg = RGB(128, 128, 128)) {
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  SetTextColor(dc, fg);
  SetBkColor(dc, bg);
  TextOut(dc, x, y, text.data(), static_cast<int>(text.size()));
}

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16test::ResetPlatform();
    w16headless::Headless();
    w16test::UseSimulatedClock(1700000000);
    g_log.clear();
    g_paint_rects.clear();
    g_paint = nullptr;
    WNDCLASS wc{};
    wc.lpfnWndProc = Probe;
    wc.lpszClassName = "GdiProbe";
    ASSERT_NE(RegisterClass(&wc), 0);
    hwnd = CreateWindow("GdiProbe", "probe", WS_POPUP | WS_CAPTION, 0, 0, kClientW, kClientH + kCaption, 0, 0, 0,
                        nullptr);
    ASSERT_NE(hwnd, 0);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);  // the first paint, so each case starts valid
    RECT c;
    GetClientRect(hwnd, &c);
    ASSERT_EQ(c.right, kClientW);
    ASSERT_EQ(c.bottom, kClientH);
    // The first paint has just logged an entry and a rectangle. They are dropped so that a case
    // can expect exactly one rectangle, or an empty log, from its own actions.
    g_log.clear();
    g_paint_rects.clear();
  }
  void TearDown() override {
    g_paint = nullptr;
    w16test::ResetPlatform();
  }

  void DrawNow(int x, int y, const std::string& text, COLORREF fg = RGB(255, 255, 255),
               COLORREF bg = RGB(128, 128, 128)) {
    HDC dc = GetDC(hwnd);
    Draw(dc, x, y, text, fg, bg);
    ReleaseDC(hwnd, dc);
  }

  // Drops blank rows at the bottom but keeps those above text: a page scrolled away compares equal
  // to an empty list, while scrolling down one row still shows a leading "".
  std::vector<std::string> Rows() {
    auto rows = w16headless::Headless().Rows(hwnd);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  // Refers to the window's own list, so later drawing, scrolling or painting changes what the
  // caller sees. The window must still exist.
  const std::vector<w16::TextRun>& Runs() { return w16::TheWindows().Get(hwnd)->runs; }

  // Dispatches until `count` entries are logged; bounded.
  void Pump(size_t count) {
    MSG m;
    // The count is the total size of the log, not the number of further entries: after Pump(4),
    // Pump(5) waits for one more. A quit message ends the loop early.
    for (int guard = 0; g_log.size() < count && guard < 100; ++guard) {
      if (!GetMessage(&m, 0, 0, 0)) break;
      DispatchMessage(&m);
    }
  }

  HWND hwnd = 0;
};

// ---- TextOut clipping -------------------------------------------------------

struct ClipCase {
  const char* name;
  int x, y;
  const char* text;
  // Whether a run is recorded at all. One that is partly visible is expected whole, with its
  // original position and text, not trimmed to the edge.
  bool kept;
};

// "abc" is 3 x 7 = 21 pixels wide and 15 high. At x = -21 its right edge falls on 0 and nothing
// shows; at -20 one pixel column does. The same holds for y = -15 and -14. The right and bottom
// edges are exclusive, so x = 200 and y = 75 are already outside.
const ClipCase kClipCases[] = {
    {"inside", 0, 0, "abc", true},
    {"last_whole_row", 0, 60, "abc", true},
    {"partly_below", 0, 70, "abc", true},
    {"just_below", 0, 75, "abc", false},
    {"far_below", 0, 300, "abc", false},
    {"just_above", 0, -15, "abc", false},
    {"partly_above", 0, -14, "abc", true},
    {"right_of_the_area", 200, 0, "abc", false},
    {"partly_right", 199, 0, "abc", true},
    {"just_left", -21, 0, "abc", false},
    {"partly_left", -20, 0, "abc", true},
    {"no_characters", 0, 0, "", false},
};

class GdiClip : public GdiTest, public ::testing::WithParamInterface<ClipCase> {};
PRINT_CASE_AS_NAME(ClipCase)

TEST_P(GdiClip, KeepsOnlyWhatTheClientAreaShows) {
  const ClipCase& c = GetParam();
  DrawNow(c.x, c.y, c.text);
  // Must be an ASSERT: the checks below index the first run.
  ASSERT_EQ(Runs().size(), c.kept ? 1u : 0u);
  if (c.kept) {
    EXPECT_EQ(Runs()[0].x, c.x);
    EXPECT_EQ(Runs()[0].y, c.y);
    EXPECT_EQ(Runs()[0].text, c.text);
  }
}

// The case name becomes part of the test's name, so it has to be unique within its table and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Gdi, GdiClip, ::testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- opaque text over older text -------------------------------------------

struct OverCase {
  const char* name;
  const char* first;
  // In pixels: 14 is the third character's cell and 56 is just past an eight-character run.
  int x;
  const char* second;
  std::string row;
  const char* tail;  // the part of the first run left right of the second, "" for none
};

// For example, "12" at x = 14 covers pixels 14 to 28, the cells of c and d. That leaves "ab" on
// the left and "efgh" on the right, so the row reads "ab12efgh".
const OverCase kOverCases[] = {
    {"shorter_at_the_start_keeps_the_tail", "abcdefgh", 0, "XYZ", "XYZdefgh", "defgh"},
    {"inside_keeps_both_ends", "abcdefgh", 14, "12", "ab12efgh", "efgh"},
    {"longer_covers_all", "abc", 0, "LONGER", "LONGER", ""},
    {"adjacent_touches_nothing", "abcdefgh", 56, "ij", "abcdefghij", ""},
    {"no_characters_covers_nothing", "abcdefgh", 10, "", "abcdefgh", ""},
};

class GdiOver : public GdiTest, public ::testing::WithParamInterface<OverCase> {};
PRINT_CASE_AS_NAME(OverCase)

TEST_P(GdiOver, LeavesWhatItDoesNotCover) {
  const OverCase& c = GetParam();
  const COLORREF old_fg = RGB(1, 2, 3), old_bg = RGB(4, 5, 6);
  // A control row, which must come through the overlapping draw on row 0 unchanged.
  DrawNow(0, 15, "other row");
  DrawNow(0, 0, c.first, old_fg, old_bg);
  DrawNow(c.x, 0, c.second, RGB(7, 8, 9), RGB(10, 11, 12));
  EXPECT_EQ(Rows(), (std::vector<std::string>{c.row, "other row"}));
  if (*c.tail) {
    bool found = false;
    for (const w16::TextRun& r : Runs()) {
      // Compares the whole text, so the tail must be a run of its own; a single merged "XYZdefgh"
      // would not count.
      if (r.text != c.tail) continue;
      found = true;
      EXPECT_EQ(r.fg, old_fg) << "the tail keeps its colours";
      EXPECT_EQ(r.bg, old_bg);
    }
    EXPECT_TRUE(found) << "no run holds the tail " << c.tail;
  }
}

INSTANTIATE_TEST_SUITE_P(Gdi, GdiOver, ::testing::ValuesIn(kOverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- ScrollWindow ------------------------------------------------------------

struct ScrollCase {
  const char* name;
  int dx, dy;
  const RECT* invalid_before;  // an update region the window had already
  std::vector<std::string> rows;
  // The update rectangle expected after the scroll. Its top left corner is also where the test
  // draws a stray "x" that the paint has to erase.
  RECT painted;
  std::vector<std::string> after_paint;  // the update rectangle erased, nothing drawn
};

const RECT kRow0{0, 0, kClientW, 15};
const RECT kRow3{0, 45, kClientW, 60};
const std::vector<std::string> kNothing;

// Going up 15, s0 moves to y = -15 and is lost, and the strip 60 to 75 is uncovered. With an old
// update on 45 to 60, that part moves to 30 to 45 and joins the strip as 30 to 75, so painting
// also erases r2 and r3. Going left 14, the two-character runs end at x = 0 and vanish.
const ScrollCase kScrollCases[] = {
    {"up_one_row", 0, -15, nullptr, {"r0", "r1", "r2", "r3"}, {0, 60, kClientW, kClientH}, {"r0", "r1", "r2", "r3"}},
    {"up_two_rows", 0, -30, nullptr, {"r1", "r2", "r3"}, {0, 45, kClientW, kClientH}, {"r1", "r2", "r3"}},
    {"down_one_row", 0, 15, nullptr, {"", "s0", "r0", "r1", "r2"}, {0, 0, kClientW, 15},
     {"", "s0", "r0", "r1", "r2"}},
    {"a_whole_page", 0, -kClientH, nullptr, kNothing, {0, 0, kClientW, kClientH}, kNothing},
    {"right", 14, 0, nullptr, {"  s0", "  r0", "  r1", "  r2", "  r3"}, {0, 0, 14, kClientH},
     {"  s0", "  r0", "  r1", "  r2", "  r3"}},
    {"left_off_the_area", -14, 0, nullptr, kNothing, {kClientW - 14, 0, kClientW, kClientH}, kNothing},
    // The update is one rectangle: the bounds of both strips.
    {"both_ways_invalidates_both_strips", 14, -15, nullptr, {"  r0", "  r1", "  r2", "  r3"},
     {0, 0, kClientW, kClientH}, kNothing},
    {"old_update_moves_with_the_contents", 0, -15, &kRow3, {"r0", "r1", "r2", "r3"}, {0, 30, kClientW, kClientH},
     {"r0", "r1"}},
    {"old_update_scrolled_out_is_gone", 0, -30, &kRow0, {"r1", "r2", "r3"}, {0, 45, kClientW, kClientH},
     {"r1", "r2", "r3"}},
};

class GdiScroll : public GdiTest, public ::testing::WithParamInterface<ScrollCase> {};
PRINT_CASE_AS_NAME(ScrollCase)

TEST_P(GdiScroll, MovesRunsAndInvalidatesTheUncoveredStrip) {
  const ScrollCase& c = GetParam();
  // Rows s0, r0 .. r3: the first is the one that scrolls out going up.
  for (int i = 0; i < 5; ++i) DrawNow(0, i * 15, i == 0 ? "s0" : "r" + std::to_string(i - 1));
  // Invalidated without erasing, yet the expected rows show the combined rectangle erased as a
  // whole once the scroll has added its strip.
  if (c.invalid_before) InvalidateRect(hwnd, c.invalid_before, FALSE);
  ScrollWindow(hwnd, c.dx, c.dy, nullptr, nullptr);
  EXPECT_EQ(Rows(), c.rows);
  EXPECT_TRUE(g_log.empty()) << "scrolling paints nothing by itself";

  // What lands in the strip before the paint is erased by it.
  DrawNow(c.painted.left, c.painted.top, "x");
  UpdateWindow(hwnd);
  ASSERT_EQ(g_paint_rects.size(), 1u);
  EXPECT_EQ(Str(g_paint_rects[0]), Str(c.painted));
  EXPECT_EQ(Rows(), c.after_paint);
}

INSTANTIATE_TEST_SUITE_P(Gdi, GdiScroll, ::testing::ValuesIn(kScrollCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- BeginPaint --------------------------------------------------------------

struct EraseCase {
  const char* name;
  const RECT* rect;  // null: the whole client area
  bool erase;
  std::vector<std::string> rows;  // after a paint that draws "zz" on rows 0 and 1
};

const RECT kRow1{0, 15, kClientW, 30};
// Pixels 14 to 28, the third and fourth characters of row 0.
const RECT kCharsCD{14, 0, 28, 15};

// The paint always draws "zz" on rows 0 and 1, so an untouched row shows clipping. Without
// erasing, "zz" replaces two characters and leaves "zzcdefgh". For the part of a row, both draws
// end at x = 14, where the update begins, so just the erased gap shows. For the whole area, rows 2
// and 3 are blank and Rows() trims them.
const EraseCase kEraseCases[] = {
    {"row_with_erase", &kRow1, true, {"abcdefgh", "zz", "abcdefgh", "abcdefgh"}},
    {"row_without_erase", &kRow1, false, {"abcdefgh", "zzcdefgh", "abcdefgh", "abcdefgh"}},
    {"part_of_a_row", &kCharsCD, true, {"ab  efgh", "abcdefgh", "abcdefgh", "abcdefgh"}},
    {"whole_area", nullptr, true, {"zz", "zz"}},
};

class GdiErase : public GdiTest, public ::testing::WithParamInterface<EraseCase> {};
PRINT_CASE_AS_NAME(EraseCase)

TEST_P(GdiErase, ErasesAndClipsToTheUpdateRectangle) {
  const EraseCase& c = GetParam();
  for (int i = 0; i < 4; ++i) DrawNow(0, i * 15, "abcdefgh");
  g_paint = [](HDC dc) {
    Draw(dc, 0, 0, "zz");
    Draw(dc, 0, 15, "zz");
  };
  InvalidateRect(hwnd, c.rect, c.erase);
  EXPECT_EQ(Rows().size(), 4u) << "nothing changes before the paint";
  UpdateWindow(hwnd);
  ASSERT_EQ(g_paint_rects.size(), 1u);
  // A null rectangle in the table stands for the full client area, as it does for InvalidateRect.
  EXPECT_EQ(Str(g_paint_rects[0]), Str(c.rect ? *c.rect : RECT{0, 0, kClientW, kClientH}));
  EXPECT_EQ(Rows(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Gdi, GdiErase, ::testing::ValuesIn(kEraseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- when WM_PAINT comes ------------------------------------------------------

TEST_F(GdiTest, PaintWaitsForAnEmptyQueue) {
  // Invalidated before anything is posted, yet expected last: the order of the calls does not
  // matter, only whether messages are waiting.
  InvalidateRect(hwnd, nullptr, TRUE);
  PostMessage(hwnd, WM_USER, 1, 0);
  PostMessage(hwnd, WM_USER + 1, 2, 0);
  Pump(4);
  EXPECT_EQ(g_log, (std::vector<std::string>{"posted 1", "posting", "posted 2", "paint"}))
      << "a message posted while others wait still comes before the paint";
  // The paint validated the window: what comes next is the next message.
  PostMessage(hwnd, WM_USER, 3, 0);
  Pump(5);
  EXPECT_EQ(g_log.back(), "posted 3");
}

TEST_F(GdiTest, UpdateWindowPaintsAtOnceAndOnlyWhenInvalid) {
  // Stays queued throughout: UpdateWindow sends the paint straight to the window procedure and
  // does not dispatch posted messages. Pump(2) at the end finally delivers it.
  PostMessage(hwnd, WM_USER, 1, 0);
  UpdateWindow(hwnd);
  EXPECT_TRUE(g_log.empty()) << "nothing to paint";
  InvalidateRect(hwnd, &kRow1, TRUE);
  UpdateWindow(hwnd);
  EXPECT_EQ(g_log, (std::vector<std::string>{"paint"})) << "painted before the waiting message";
  ASSERT_EQ(g_paint_rects.size(), 1u);
  EXPECT_EQ(Str(g_paint_rects[0]), Str(kRow1));
  Pump(2);
  EXPECT_EQ(g_log, (std::vector<std::string>{"paint", "posted 1"}));
}

}  // namespace
