// The log view in the running program: scrolling by keys and scroll bar,
// resizing, LogPrint's rows and LogPaint's drawing.
#include "case_name.h"
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "log/log.h"
#include "shell/shell.h"
#include "w16test.h"

namespace {

using harness::ProgramTest;
using w16test::Op;

constexpr int kRowHeight = 15;  // the headless ANSI_VAR_FONT
constexpr int kClientWidth = 80 * 7;

std::string LineText(int i) {
  char buf[24];  // room for any int
  std::snprintf(buf, sizeof buf, "line %02d", i);
  return buf;
}

// Hands `n` lines to the view as the end of a query does; `finished` false
// keeps the placeholder, as a query that failed.
void PublishLines(int n, bool finished = true) {
  LogReset();
  for (int i = 0; i < n; ++i) {
    std::string s = LineText(i) + "\r\n";
    LogAppendText(s.data(), static_cast<INT16>(s.size()));
  }
  if (finished) LogFinish();
  LogPublish(&LogView.firstLine, &LogView.lineCount);
  LogSetTopLine(0);
  LogUpdateScrollBar();
  RepaintFrame();
}

// The rows a person sees with line `top` on row 0 in a client area
// `height` pixels high, the partly visible row included.
std::vector<std::string> ExpectedRows(int top, int lines, int height) {
  std::vector<std::string> rows;
  for (int i = 0; i * kRowHeight < height && top + i < lines; ++i) rows.push_back(LineText(top + i));
  return rows;
}

std::vector<std::string> Trimmed(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// ---- scrolling -------------------------------------------------------------

struct Step {
  enum Kind { Scroll, Key, TamperPos, Minimize, Restore } kind;
  int code;
  int pos;
  int top;  // topIndex afterwards
  int max;  // the scroll range's maximum afterwards
};

struct ViewCase {
  const char* name;
  int lines;
  int rows;  // visibleRows: the client height in whole rows
  std::vector<Step> steps;
};

const ViewCase kViewCases[] = {
    {"four_lines_fit_in_nine_rows", 4, 9,
     {{Step::Scroll, SB_LINEDOWN, 0, 0, 0},
      {Step::Scroll, SB_PAGEDOWN, 0, 0, 0},
      {Step::Scroll, SB_BOTTOM, 0, 0, 0},
      {Step::Key, VK_DOWN, 0, 0, 0},
      {Step::Key, VK_NEXT, 0, 0, 0},
      {Step::Key, VK_END, 0, 0, 0}}},
    {"end_then_page_up", 30, 9,
     {{Step::Key, VK_END, 0, 21, 21},
      {Step::Key, VK_PRIOR, 0, 12, 21},
      {Step::Key, VK_PRIOR, 0, 3, 21},
      {Step::Key, VK_PRIOR, 0, 0, 21},
      {Step::Key, VK_PRIOR, 0, 0, 21}}},
    {"page_down_to_the_end", 30, 9,
     {{Step::Key, VK_NEXT, 0, 9, 21},
      {Step::Key, VK_NEXT, 0, 18, 21},
      {Step::Key, VK_NEXT, 0, 21, 21},
      {Step::Key, VK_DOWN, 0, 21, 21},
      {Step::Scroll, SB_LINEDOWN, 0, 21, 21},
      {Step::Scroll, SB_PAGEDOWN, 0, 21, 21}}},
    {"scroll_bar_codes", 30, 9,
     {{Step::Scroll, SB_PAGEDOWN, 0, 9, 21},
      {Step::Scroll, SB_LINEDOWN, 0, 10, 21},
      {Step::Scroll, SB_LINEUP, 0, 9, 21},
      {Step::Scroll, SB_PAGEUP, 0, 0, 21},
      {Step::Scroll, SB_BOTTOM, 0, 21, 21},
      {Step::Scroll, SB_TOP, 0, 0, 21},
      {Step::Scroll, SB_LINEUP, 0, 0, 21}}},
    {"arrows_and_home", 30, 9,
     {{Step::Key, VK_DOWN, 0, 1, 21},
      {Step::Key, VK_DOWN, 0, 2, 21},
      {Step::Key, VK_UP, 0, 1, 21},
      {Step::Key, VK_HOME, 0, 0, 21},
      {Step::Key, VK_UP, 0, 0, 21}}},
    {"home_at_the_top_only_sets_the_position", 30, 9,
     {{Step::TamperPos, 0, 7, 0, 21}, {Step::Key, VK_HOME, 0, 0, 21}}},
    {"letter_key_only_sets_the_position", 30, 9,
     {{Step::Key, VK_END, 0, 21, 21}, {Step::TamperPos, 0, 4, 21, 21}, {Step::Key, 'A', 0, 21, 21}}},
    {"key_with_a_scroll_code_acts_as_that_code", 30, 9,
     {{Step::Key, SB_BOTTOM, 0, 21, 21}, {Step::Key, SB_PAGEUP, 0, 12, 21}, {Step::Key, SB_TOP, 0, 0, 21}}},
    {"thumb_track_follows_thumb_position_does_not", 30, 9,
     {{Step::Scroll, SB_THUMBTRACK, 17, 17, 21},
      {Step::Scroll, SB_THUMBPOSITION, 3, 17, 21},
      {Step::Scroll, SB_ENDSCROLL, 0, 17, 21},
      {Step::Scroll, SB_THUMBTRACK, 5, 5, 21},
      {Step::Scroll, SB_THUMBTRACK, 0, 0, 21}}},
    {"minimised_size_has_no_rows", 30, 9,
     {{Step::Key, VK_END, 0, 21, 21}, {Step::Minimize, 0, 0, 0, 30}, {Step::Restore, 0, 0, 0, 21}}},
};

class LogViewScroll : public ProgramTest, public ::testing::WithParamInterface<ViewCase> {};
PRINT_CASE_AS_NAME(ViewCase)

TEST_P(LogViewScroll, MovesWithinTheLog) {
  const ViewCase& c = GetParam();
  const int height = c.rows * kRowHeight;
  screen().Resize(kClientWidth, height);
  screen().Then([&] {
    PublishLines(c.lines);
    EXPECT_EQ(LogView.visibleRows, c.rows);
  });
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    switch (s.kind) {
      case Step::Scroll: screen().Scroll(s.code, s.pos); break;
      case Step::Key: screen().Key(static_cast<UINT>(s.code)); break;
      case Step::TamperPos: screen().Then([&s] { SetScrollPos(MainWindow, SB_VERT, s.pos, TRUE); }); break;
      case Step::Minimize: screen().Minimize(); break;
      case Step::Restore: screen().Restore(); break;
    }
    screen().Then([&, i] {
      const Step& st = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      EXPECT_EQ(LogView.topIndex, st.top);
      w16headless::ScrollView bar = screen().ScrollBar();
      EXPECT_EQ(bar.min, 0);
      EXPECT_EQ(bar.max, st.max);
      if (st.kind != Step::TamperPos) {
        EXPECT_EQ(bar.pos, st.top) << "the position follows topIndex";
      }
      if (st.kind == Step::Minimize) {
        EXPECT_EQ(LogView.visibleRows, 0);
      } else {
        EXPECT_EQ(LogView.visibleRows, c.rows);
        EXPECT_EQ(Trimmed(screen().Rows()), ExpectedRows(st.top, c.lines, height));
      }
    });
  }
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(screen().Stuck());
}

INSTANTIATE_TEST_SUITE_P(View, LogViewScroll, ::testing::ValuesIn(kViewCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After a failed query the placeholder stays as the first row: the range
// counts it, so End brings the last line onto the last whole row.
TEST_F(ProgramTest, KeptPlaceholderIsARowToScrollOver) {
  const int height = 9 * kRowHeight;
  screen().Resize(kClientWidth, height);
  screen().Then([&] { PublishLines(30, false); });
  screen().Key(VK_END);
  screen().Then([&] {
    EXPECT_EQ(LogView.topIndex, 22);
    EXPECT_EQ(screen().ScrollBar().max, 22);
    std::vector<std::string> rows = Trimmed(screen().Rows());
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], LineText(21));
    EXPECT_EQ(rows[8], LineText(29));
  });
  screen().Key(VK_DOWN);
  screen().Then([&] { EXPECT_EQ(LogView.topIndex, 22) << "no row below the last line"; });
  EXPECT_EQ(Run(), 0);
}

// A line logged while the view is scrolled puts the view back at the top,
// and the window then shows the top, not a mix of the old rows and the new.
TEST_F(ProgramTest, LineLoggedWhileScrolledRepaintsTheTop) {
  const int height = 9 * kRowHeight;
  screen().Resize(kClientWidth, height);
  screen().Then([&] { PublishLines(30); });
  screen().Key(VK_END);
  screen().Then([&] {
    ASSERT_EQ(LogView.topIndex, 21);
    LogView.lastRow = 30;
    HDC dc = GetDC(MainWindow);
    LogPrint(dc, -1, 0, "%s", "one more");
    ReleaseDC(MainWindow, dc);
  });
  screen().Then([&] {
    EXPECT_EQ(LogView.topIndex, 0);
    EXPECT_EQ(Trimmed(screen().Rows()), ExpectedRows(0, 30, height));
  });
  EXPECT_EQ(Run(), 0);
}

// The scroll bar shows only while the log does not fit: an empty range
// hides it and gives its width to the client area, a range brings it back.
TEST_F(ProgramTest, ScrollBarOnlyWhileTheLogDoesNotFit) {
  const int height = 9 * kRowHeight;
  screen().Resize(kClientWidth, height);
  RECT fits{}, long_log{}, fits_again{};
  RECT frame{};
  screen().Then([&] {
    GetWindowRect(MainWindow, &frame);
    PublishLines(4);
    GetClientRect(MainWindow, &fits);
    PublishLines(30);
    GetClientRect(MainWindow, &long_log);
    PublishLines(9);
    GetClientRect(MainWindow, &fits_again);
  });
  EXPECT_EQ(Run(), 0);
  const int width = frame.right - frame.left;
  EXPECT_EQ(fits.right, width);
  EXPECT_EQ(long_log.right, width - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(fits_again.right, width) << "nine lines fill the nine rows exactly";
  EXPECT_EQ(fits.bottom, height);
}

// A scroll step in a long log walks a few lines, not the chain from its
// head: with every lock after the first hundred failing (a step's walk and
// its repaint of nine rows take fewer), each step still lands on its line
// and shows the rows below it.
TEST_F(ProgramTest, ScrollStepsInALongLogWalkOnlyAFewLines) {
  constexpr int kLines = 2000, kRows = 9, kLocks = 100;  // about what the local heap holds
  const int height = kRows * kRowHeight;
  const int bottom = kLines - kRows;
  screen().Resize(kClientWidth, height);
  screen().Then([&] { PublishLines(kLines); });
  screen().Key(VK_END);
  struct Move {
    bool key;
    int code, pos, top;
  };
  const Move moves[] = {
      {false, SB_LINEUP, 0, bottom - 1},   {false, SB_LINEDOWN, 0, bottom},  {false, SB_PAGEUP, 0, bottom - kRows},
      {true, VK_DOWN, 0, bottom - kRows + 1}, {false, SB_THUMBTRACK, 1001, 1001}, {false, SB_LINEUP, 0, 1000},
      {false, SB_LINEUP, 0, 999},           {true, VK_NEXT, 0, 1008},          {false, SB_BOTTOM, 0, bottom},
      {true, VK_HOME, 0, 0},                {false, SB_LINEDOWN, 0, 1},
  };
  for (const Move& m : moves) {
    screen().Then([] { w16test::FailNext(Op::LocalLock, 1000000, 0, kLocks); });
    if (m.key) screen().Key(static_cast<UINT>(m.code));
    else screen().Scroll(m.code, m.pos);
    screen().Then([&, m] {
      w16test::ResetFaults();
      SCOPED_TRACE("to " + std::to_string(m.top));
      EXPECT_EQ(LogView.topIndex, m.top);
      EXPECT_EQ(Trimmed(screen().Rows()), ExpectedRows(m.top, kLines, height));
    });
  }
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(screen().Stuck());
}

// ---- LogPrint --------------------------------------------------------------

struct PrintCase {
  const char* name;
  int last_row;  // lastRow before
  int row, column;
  const char* format;
  std::string arg;
  bool command_line;
  int drawn_row;      // the row drawn on and lastRow afterwards
  std::string shown;  // what that row shows ("" when clipped)
  std::string stored;
};

const PrintCase kPrintCases[] = {
    {"negative_row_follows_last_row", 3, -1, 0, "%s", "abc", false, 4, "abc", "abc"},
    {"explicit_row", 3, 1, 0, "%s", "abc", false, 1, "abc", "abc"},
    {"column_in_average_characters", 0, 2, 2, "%s", "abc", false, 2, "  abc", "abc"},
    {"formats_its_arguments", 0, 1, 0, "Trying %s...", "127.0.0.1", false, 1, "Trying 127.0.0.1...",
     "Trying 127.0.0.1..."},
    {"percent_in_the_argument_is_printed", 0, 1, 0, "%s", "50% done", false, 1, "50% done", "50% done"},
    {"long_text_is_cut_at_125", 0, 1, 0, "%s", std::string(200, 'x'), false, 1, std::string(125, 'x'),
     std::string(125, 'x')},
    {"text_beyond_the_format_cap_is_cut_too", 0, 1, 0, "%s%s", std::string(1500, 'y'), false, 1,
     std::string(125, 'y'), std::string(125, 'y')},
    {"row_below_the_client_area_is_clipped_but_stored", 0, 12, 0, "%s", "low", false, 12, "", "low"},
    {"command_line_mode_shows_the_line_in_the_caption", 0, 1, 0, "Resolving %s...", "host", true, 1,
     "Resolving host...", "Resolving host..."},
};

class LogPrintRows : public ProgramTest, public ::testing::WithParamInterface<PrintCase> {};
PRINT_CASE_AS_NAME(PrintCase)

TEST_P(LogPrintRows, DrawsStoresAndPublishes) {
  const PrintCase& c = GetParam();
  screen().Then([&] {
    ASSERT_EQ(LogView.visibleRows, 10);
    LogReset();
    LogView.lastRow = static_cast<INT16>(c.last_row);
    LogSetTopLine(5);  // the user had scrolled
    CommandLineMode = c.command_line;
    HDC dc = GetDC(MainWindow);
    LogPrint(dc, static_cast<INT16>(c.row), static_cast<INT16>(c.column), c.format, c.arg.c_str(), "");
    ReleaseDC(MainWindow, dc);
    CommandLineMode = 0;

    // On the screen at once, without a repaint.
    EXPECT_EQ(LogView.lastRow, c.drawn_row);
    std::vector<std::string> rows = screen().Rows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
      EXPECT_EQ(rows[static_cast<size_t>(i)], i == c.drawn_row ? c.shown : "") << "row " << i;
    if (!c.shown.empty()) {
      EXPECT_EQ(screen().RowColor(c.drawn_row, false), GetSysColor(COLOR_BTNHIGHLIGHT));
      EXPECT_EQ(screen().RowColor(c.drawn_row, true), GetSysColor(COLOR_BTNSHADOW));
    }
    EXPECT_EQ(screen().Caption(), c.command_line ? "Clockwell - " + c.shown : "Clockwell");

    // Stored behind the placeholder and published, the view at its top.
    EXPECT_EQ(LogView.firstLine, LogStore.head);
    EXPECT_EQ(LogView.lineCount, 1);
    EXPECT_EQ(LogStore.pendingLength, 0);
    EXPECT_EQ(LogView.topIndex, 0);
    EXPECT_EQ(LogView.topLine, LogView.firstLine);
    EXPECT_EQ(screen().ScrollBar().pos, 0);
    auto* placeholder = static_cast<LogLine*>(LocalLock(LogStore.head));
    ASSERT_NE(placeholder, nullptr);
    auto* line = static_cast<LogLine*>(LocalLock(placeholder->next));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->length, static_cast<INT16>(c.stored.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(LocalLock(line->text))), c.stored);
    LocalUnlock(line->text);
    LocalUnlock(placeholder->next);
    LocalUnlock(LogStore.head);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(screen().Stuck());
}

INSTANTIATE_TEST_SUITE_P(View, LogPrintRows, ::testing::ValuesIn(kPrintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- LogPaint --------------------------------------------------------------

struct PaintCase {
  const char* name;
  int lines;
  bool finished;  // false: the placeholder heads the chain
  int top;
  int fail_lock_after;  // -1: no fault; else the locks in LogPaint that succeed first
  std::vector<std::string> rows;
};

std::vector<std::string> Lines(int first, int count, int blank_rows_before = 0) {
  std::vector<std::string> rows(static_cast<size_t>(blank_rows_before));
  for (int i = 0; i < count; ++i) rows.push_back(LineText(first + i));
  return rows;
}

// Nine whole rows and a part of the tenth.
constexpr int kPaintHeight = 9 * kRowHeight + 5;

const PaintCase kPaintCases[] = {
    {"rows_0_to_visible_rows_from_the_top", 30, true, 0, -1, Lines(0, 10)},
    {"from_a_scrolled_top", 30, true, 25, -1, Lines(25, 5)},
    {"top_past_the_end_draws_nothing", 30, true, 40, -1, {}},
    {"empty_log_draws_nothing", 0, true, 0, -1, {}},
    {"placeholder_leaves_row_0_empty", 30, false, 0, -1, Lines(0, 9, 1)},
    {"line_not_locked_is_tried_on_the_next_row", 30, true, 0, 0, Lines(0, 9, 1)},
    {"text_not_locked_leaves_its_row_empty", 30, true, 0, 1, Lines(1, 9, 1)},
};

class LogPaintRows : public ProgramTest, public ::testing::WithParamInterface<PaintCase> {};
PRINT_CASE_AS_NAME(PaintCase)

TEST_P(LogPaintRows, DrawsFromTopLine) {
  const PaintCase& c = GetParam();
  screen().Resize(kClientWidth, kPaintHeight);
  screen().Then([&] {
    // Something on the screen first, which the repaint must erase.
    HDC dc = GetDC(MainWindow);
    for (int i = 0; i < 10; ++i) LogPrint(dc, -1, 0, "%s", "stale text on the screen");
    ReleaseDC(MainWindow, dc);
    LogFreeLines(LogView.firstLine);
    LogView.firstLine = 0;
    LogView.lineCount = 0;
    PublishLines(c.lines, c.finished);
    LogSetTopLine(static_cast<INT16>(c.top));
    RepaintFrame();
    if (c.fail_lock_after >= 0) w16test::FailNext(Op::LocalLock, 1, 0, c.fail_lock_after);
  });
  screen().Then([&] {
    w16test::ResetFaults();
    EXPECT_EQ(Trimmed(screen().Rows()), c.rows);
    // Light text on the button shadow, and the same colour where no text is.
    for (size_t i = 0; i < c.rows.size(); ++i) {
      if (c.rows[i].empty()) continue;
      EXPECT_EQ(screen().RowColor(static_cast<int>(i), false), GetSysColor(COLOR_BTNHIGHLIGHT)) << "row " << i;
      EXPECT_EQ(screen().RowColor(static_cast<int>(i), true), GetSysColor(COLOR_BTNSHADOW)) << "row " << i;
    }
    EXPECT_EQ(screen().RowColor(static_cast<int>(c.rows.size()), true), GetSysColor(COLOR_BTNSHADOW));
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(screen().Stuck());
}

INSTANTIATE_TEST_SUITE_P(View, LogPaintRows, ::testing::ValuesIn(kPaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
