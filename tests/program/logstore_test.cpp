// The log store: how characters become lines, the placeholder, allocation
// failures, and the blocks the chain leaves behind when freed.
#include "case_name.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log.h"
#include "w16test.h"

namespace {

using w16test::Op;

struct Node {
  std::string text;
  int length;
  bool has_text;
  bool operator==(const Node&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Node& n) {
  return os << "{\"" << n.text << "\" len " << n.length << (n.has_text ? "" : " no block") << "}";
}

Node Line(const std::string& text) { return Node{text, static_cast<int>(text.size()), true}; }
const Node kEmpty{"", 0, false};

// Walks a chain the way the view does and reads every node.
std::vector<Node> Chain(HLOCAL head) {
  std::vector<Node> nodes;
  for (HLOCAL h = head; h != 0 && nodes.size() < 1000;) {
    auto* line = static_cast<LogLine*>(LocalLock(h));
    if (!line) {
      ADD_FAILURE() << "a chain node cannot be locked";
      break;
    }
    Node n{"", line->length, line->text != 0};
    if (line->text) {
      auto* chars = static_cast<const char*>(LocalLock(line->text));
      n.text = chars;
      EXPECT_EQ(LocalSize(line->text), static_cast<UINT>(line->length + 1)) << "text block is length + NUL";
      LocalUnlock(line->text);
    }
    HLOCAL next = line->next;
    EXPECT_FALSE(LocalUnlock(h)) << "no lock is left on a node";
    if (next == 0) {
      EXPECT_EQ(h, LogStore.tail) << "tail is the last node";
    }
    nodes.push_back(n);
    h = next;
  }
  return nodes;
}

// The blocks a chain of these lines costs, placeholder included or not.
size_t BlocksFor(const std::vector<Node>& lines, bool placeholder) {
  size_t n = placeholder ? 1 : 0;
  for (const Node& l : lines) n += l.has_text ? 2 : 1;
  return n;
}

void Feed(const std::string& s) { LogAppendText(s.data(), static_cast<INT16>(s.size())); }

class LogStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16test::ResetPlatform();
    LogStore = LOGSTORE{};
  }
  void TearDown() override {
    w16test::ResetPlatform();
    LogStore = LOGSTORE{};
  }
};

struct StoreCase {
  const char* name;
  std::string input;
  bool finish;              // LogFinish after the input
  std::vector<Node> lines;  // the chain after the placeholder (or, finished, the whole chain)
  int pending;              // characters still pending at the end
};

const std::string k132(132, 'x');
const std::string k130(130, 'x');

const StoreCase kStoreCases[] = {
    {"crlf_ends_a_line", "abc\r\n", false, {Line("abc")}, 0},
    {"crlf_alone_is_an_empty_counted_line", "\r\n", false, {kEmpty}, 0},
    {"bare_lf_ends_a_line", "one\ntwo\r\n", false, {Line("one"), Line("two")}, 0},
    {"tab_is_eight_spaces_anywhere", "a\tb\r\n\tc\r\n", false, {Line("a" + std::string(8, ' ') + "b"), Line(std::string(8, ' ') + "c")}, 0},
    {"inner_cr_is_dropped", "a\rb\r\n", false, {Line("ab")}, 0},
    {"full_line_then_crlf_gives_an_empty_line", k132 + "\r\n", false, {Line(k132), kEmpty}, 0},
    {"full_line_then_text_opens_the_next_line", k132 + "yz\r\n", false, {Line(k132), Line("yz")}, 0},
    {"tab_across_the_bound_continues_on_the_next_line", k130 + "\t\r\n", false,
     {Line(k130 + "  "), Line(std::string(6, ' '))}, 0},
    {"text_without_line_end_stays_pending", "abc\r\nhal", false, {Line("abc")}, 3},
    {"finish_drops_the_placeholder", "a\r\nb\r\nc\r\n", true, {Line("a"), Line("b"), Line("c")}, 0},
    {"finish_commits_pending_text", "abc\r\nhello", true, {Line("abc"), Line("hello")}, 0},
    {"finish_with_no_line_leaves_nothing", "", true, {}, 0},
};

class LogStoreCases : public LogStoreTest, public ::testing::WithParamInterface<StoreCase> {};
PRINT_CASE_AS_NAME(StoreCase)

TEST_P(LogStoreCases, AssemblesLines) {
  const StoreCase& c = GetParam();
  ASSERT_EQ(LogReset(), TRUE);
  Feed(c.input);
  std::vector<Node> expected = c.lines;
  if (c.finish) {
    HLOCAL head = LogFinish();
    EXPECT_EQ(head, LogStore.head);
  } else {
    expected.insert(expected.begin(), kEmpty);
  }
  EXPECT_EQ(Chain(LogStore.head), expected);
  EXPECT_EQ(LogStore.lineCount, static_cast<INT16>(c.lines.size())) << "the placeholder is not counted";
  EXPECT_EQ(LogStore.pendingLength, c.pending);
  EXPECT_EQ(w16test::HeapBlocks(), BlocksFor(c.lines, !c.finish));

  HLOCAL first = 0xFFFF;
  INT16 count = -1;
  LogPublish(&first, &count);
  EXPECT_EQ(first, LogStore.head) << "the view gets the store's own chain";
  EXPECT_EQ(count, LogStore.lineCount);
}

INSTANTIATE_TEST_SUITE_P(Store, LogStoreCases, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  std::string before;  // fed before the fault is armed
  Op op;
  int count, skip;
  bool at_reset;       // armed before LogReset rather than after `before`
  std::string during;  // fed while the fault is armed
  int pending_after;   // pending characters right after `during`
  std::string after;   // fed once the fault is used up
  std::vector<Node> lines;
  bool placeholder;    // the chain starts with one
};

// In a commit: alloc 0 is the line block, alloc 1 its text; lock 0 the line,
// lock 1 the text, lock 2 the tail.
const FaultCase kFaultCases[] = {
    {"line_block_not_allocated_stays_pending", "", Op::LocalAlloc, 1, 0, false, "abc\r\n", 3, "def\r\n",
     {Line("abcdef")}, true},
    {"line_block_not_locked_stays_pending", "", Op::LocalLock, 1, 0, false, "abc\r\n", 3, "\r\n",
     {Line("abc")}, true},
    {"tail_not_locked_stays_pending", "one\r\n", Op::LocalLock, 1, 2, false, "abc\r\n", 3, "\r\n",
     {Line("one"), Line("abc")}, true},
    {"text_block_not_allocated_gives_empty_line", "", Op::LocalAlloc, 1, 1, false, "abc\r\n", 0, "def\r\n",
     {kEmpty, Line("def")}, true},
    {"text_block_not_locked_gives_empty_line", "", Op::LocalLock, 1, 1, false, "abc\r\n", 0, "def\r\n",
     {kEmpty, Line("def")}, true},
    {"full_line_retries_on_every_character", k132, Op::LocalAlloc, 1, 0, false, "y", 132, "z\r\n",
     {Line(k132), Line("z")}, true},
    {"placeholder_missing_is_allocated_at_first_commit", "", Op::LocalAlloc, 1, 0, true, "", 0, "abc\r\n",
     {Line("abc")}, true},
    {"placeholder_missing_twice_drops_the_line", "", Op::LocalAlloc, 2, 0, true, "abc\r\n", 0, "def\r\n",
     {Line("def")}, true},
};

class LogStoreFaults : public LogStoreTest, public ::testing::WithParamInterface<FaultCase> {};
PRINT_CASE_AS_NAME(FaultCase)

TEST_P(LogStoreFaults, KeepsTheChainSound) {
  const FaultCase& c = GetParam();
  if (c.at_reset) {
    w16test::FailNext(c.op, c.count, 0, c.skip);
    EXPECT_EQ(LogReset(), FALSE);
    EXPECT_EQ(LogStore.head, 0);
    EXPECT_EQ(LogStore.tail, 0);
    Feed(c.during);
  } else {
    ASSERT_EQ(LogReset(), TRUE);
    Feed(c.before);
    w16test::FailNext(c.op, c.count, 0, c.skip);
    Feed(c.during);
  }
  EXPECT_EQ(LogStore.pendingLength, c.pending_after);
  w16test::ResetFaults();
  Feed(c.after);

  std::vector<Node> expected = c.lines;
  if (c.placeholder) expected.insert(expected.begin(), kEmpty);
  EXPECT_EQ(Chain(LogStore.head), expected);
  EXPECT_EQ(LogStore.lineCount, static_cast<INT16>(c.lines.size()));
  EXPECT_EQ(LogStore.pendingLength, 0);
  EXPECT_EQ(w16test::HeapBlocks(), BlocksFor(c.lines, c.placeholder)) << "nothing leaked";
}

INSTANTIATE_TEST_SUITE_P(Store, LogStoreFaults, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogStoreTest, NoPlaceholderAndNothingPendingFinishesEmpty) {
  w16test::FailNext(Op::LocalAlloc, 1);
  EXPECT_EQ(LogReset(), FALSE);
  EXPECT_EQ(LogFinish(), 0);
  EXPECT_EQ(w16test::HeapBlocks(), 0u);
}

// The end of a query drops the placeholder; when its block cannot be locked
// the whole chain stays as it was, shown below an empty first row.
TEST_F(LogStoreTest, PlaceholderThatCannotBeLockedAtTheEndKeepsTheLog) {
  ASSERT_EQ(LogReset(), TRUE);
  Feed("Trying 127.0.0.1...\r\nThe difference is 0 seconds\r\n");
  w16test::FailNext(Op::LocalLock, 1);
  HLOCAL head = LogFinish();
  w16test::ResetFaults();
  EXPECT_EQ(head, LogStore.head);
  std::vector<Node> expected = {kEmpty, Line("Trying 127.0.0.1..."), Line("The difference is 0 seconds")};
  EXPECT_EQ(Chain(head), expected);
  EXPECT_EQ(LogStore.lineCount, 2);
  EXPECT_EQ(w16test::HeapBlocks(), BlocksFor({expected[1], expected[2]}, true)) << "nothing freed, nothing leaked";
}

// A query's worth of lines, ended normally or by an error (which keeps the
// placeholder), costs nothing once the chain is freed.
TEST_F(LogStoreTest, FreeingTheChainGivesBackEveryBlock) {
  HLOCAL other = LocalAlloc(LMEM_MOVEABLE, 40);  // the heap is shared with other data
  ASSERT_NE(other, 0);
  for (bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "finished" : "ended by an error");
    size_t blocks = w16test::HeapBlocks();
    size_t bytes = w16test::HeapBytesUsed();
    LogReset();
    Feed("Resolving time.example...\r\nTrying 127.0.0.1...\r\n\r\n[time.example]\r\n");
    Feed("Time from host using TCP/IP = Tue Jul  4 08:00:00 1995\r\n\tindented\r\nThe difference is 0 seconds\r\n");
    if (finished) LogFinish();
    HLOCAL first = 0;
    INT16 count = 0;
    LogPublish(&first, &count);
    EXPECT_EQ(count, 7);
    EXPECT_GT(w16test::HeapBlocks(), blocks);
    LogFreeLines(first);
    EXPECT_EQ(w16test::HeapBlocks(), blocks);
    EXPECT_EQ(w16test::HeapBytesUsed(), bytes);
  }
  LogFreeLines(0);
  LogFreeLine(0);
  EXPECT_EQ(w16test::HeapBlocks(), 1u) << "handle 0 frees nothing";
  EXPECT_NE(LocalLock(other), nullptr);
  LocalUnlock(other);
}

}  // namespace
