// The host history in the Host menu, and its life in the settings file.
#include "case_name.h"
#include <string>
#include <vector>

#include "harness.h"
#include "settings/settings.h"
#include "shell/history.h"
#include "shell/shell.h"

namespace {

using harness::ProgramTest;

// The Host popup below its four fixed items: "-" for a separator, else the
// item's text and id.
std::vector<std::string> HistoryItems(w16headless::Screen& s) {
  std::vector<std::string> out;
  auto items = s.MenuItems(0);
  // Starts past the four fixed items; a popup with no more than those gives an empty list.
  for (size_t i = 4; i < items.size(); ++i)
    out.push_back(items[i].separator ? "-" : items[i].text + " #" + std::to_string(items[i].id));
  return out;
}

// One row of the table: the stored file, the hosts added while the program runs, and what the menu
// and the array must then hold.
struct HistoryCase {
  const char* name;
  const char* settings;                   // the file before start-up
  std::vector<const char*> adds;          // HistoryAdd calls, in order
  std::vector<std::string> items;         // the Host popup's tail afterwards
  std::vector<std::string> entries;       // HostHistory afterwards
};

// An item's number and id come from its slot, not its place in the menu: slot 0 is "&1" with id
// 10, so Host3 stays "&3" with id 12 even when Host2 is empty. A new host goes into slot 0 and
// pushes the others down, which drops the fifth. The expected separator depends on slot 0 alone,
// so a file with only Host2 and Host4 shows items without one.
const HistoryCase kCases[] = {
    {"empty_history_no_separator", "", {}, {}, {"", "", "", "", ""}},
    {"first_open_adds_separator_and_item_1", "", {"alpha"}, {"-", "&1 alpha #10"}, {"alpha", "", "", "", ""}},
    {"duplicate_changes_nothing",
     "[Pellaro]\nHost1=alpha\nHost2=beta\n",
     {"beta"},
     {"-", "&1 alpha #10", "&2 beta #11"},
     {"alpha", "beta", "", "", ""}},
    {"case_differs_is_new",
     "[Pellaro]\nHost1=alpha\n",
     {"ALPHA"},
     {"-", "&1 ALPHA #10", "&2 alpha #11"},
     {"ALPHA", "alpha", "", "", ""}},
    {"sixth_host_drops_oldest",
     "[Pellaro]\nHost1=e\nHost2=d\nHost3=c\nHost4=b\nHost5=a\n",
     {"f"},
     {"-", "&1 f #10", "&2 e #11", "&3 d #12", "&4 c #13", "&5 b #14"},
     {"f", "e", "d", "c", "b"}},
    {"gap_keeps_numbers_and_ids",
     "[Pellaro]\nHost1=one\nHost3=three\n",
     {},
     {"-", "&1 one #10", "&3 three #12"},
     {"one", "", "three", "", ""}},
    {"entry_0_empty_no_separator",
     "[Pellaro]\nHost2=two\nHost4=four\n",
     {},
     {"&2 two #11", "&4 four #13"},
     {"", "two", "", "four", ""}},
};

class HistoryTest : public ProgramTest, public ::testing::WithParamInterface<HistoryCase> {};
PRINT_CASE_AS_NAME(HistoryCase)

TEST_P(HistoryTest, MenuAndEntries) {
  const HistoryCase& c = GetParam();
  // The file must be in place before Run, since the stored hosts are loaded during start-up.
  WriteSettings(c.settings);
  std::vector<std::string> items;
  std::vector<std::string> entries;
  // The menu is read inside the step, while the program's window exists. Results go into locals
  // captured by reference and are compared once Run has returned.
  screen().Then([&] {
    for (const char* host : c.adds) HistoryAdd(host);
    items = HistoryItems(screen());
    for (auto& e : HostHistory) entries.push_back(e);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(items, c.items);
  EXPECT_EQ(entries, c.entries);
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HistoryTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Id 11 is slot 1, so the handler must take "second" as the host, move the check mark there from
// id 10 and post the Open command. It is called directly here, which lets the test look at the
// posted message before the program handles it.
TEST_F(ProgramTest, HistorySelectChecksCopiesAndPostsOpen) {
  WriteSettings("[Pellaro]\nTimeServer=current\nAddSeconds=15\nHost1=first\nHost2=second\n");
  // The queries the two posted Opens start end at their first step, so no
  // name goes to the machine's resolver.
  w16test::FailNext(w16test::Op::GetServByName, 2, 11004);
  screen().Then([&] {
    HMENU popup = GetSubMenu(GetMenu(MainWindow), 0);
    HistorySelect(MainWindow, WM_COMMAND, 11, 0);
    EXPECT_STREQ(AppSettings.HostName, "second");
    EXPECT_STREQ(AppSettings.CorrectionText, "15") << "the correction stays";
    EXPECT_TRUE(GetMenuState(popup, 11, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(popup, 10, MF_BYCOMMAND) & MF_CHECKED);
    auto posted = w16test::PostedMessages();
    // Guards the back() calls below, which are undefined on an empty list. A failure here leaves
    // only the lambda, and the run still goes on to its end.
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().hwnd, MainWindow);
    EXPECT_EQ(posted.back().message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(posted.back().wParam, 1);
    EXPECT_EQ(posted.back().lParam, 0);
    // Choosing the host that is already the setting posts Open all the same.
    size_t before = w16test::PostedMessages().size();
    HistorySelect(MainWindow, WM_COMMAND, 11, 0);
    EXPECT_EQ(w16test::PostedMessages().size(), before + 1);
  });
  // One answer for each of the two failing queries, queued before Run because nothing can be
  // answered once it has started.
  screen().Answer(IDOK);
  screen().Answer(IDOK);
  EXPECT_EQ(Run(), 0);
}

// Takes the same path from the user's side: the item with id 10 is picked from the menu and the
// program's own message loop carries it through to the query.
TEST_F(ProgramTest, HistoryItemChosenFromTheMenu) {
  WriteSettings("[Pellaro]\nHost1=first\nHost2=second\n");
  // The query the item starts ends at its first step, without a network.
  w16test::FailNext(w16test::Op::GetServByName, 1, 11004);
  screen().Menu(10);
  screen().Answer(IDOK);
  EXPECT_EQ(Run(), 0);
  EXPECT_STREQ(AppSettings.HostName, "first");
  ASSERT_EQ(screen().Boxes().size(), 1u);
  EXPECT_EQ(screen().Captions().back(), "Clockwell - first") << "the item started a query for its host";
}

// The length is lost on loading, not on saving: all 64 characters are present in memory, in the
// menu and in the file, and only the second run sees 63.
TEST_F(ProgramTest, SixtyFourCharacterHostComesBackAs63) {
  std::string host(64, 'h');
  std::string item;
  screen().Then([&] {
    HistoryAdd(host.c_str());
    // Index 0 is the separator, so the host is at 1; at() throws if the item is missing.
    item = HistoryItems(screen()).at(1);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(item, "&1 " + host + " #10") << "held and shown in full";
  EXPECT_NE(ReadSettings().find("Host1=" + host), std::string::npos) << "saved in full";

  // Clears the history in memory but keeps the profile directory, so the name seen next can only
  // come from the file.
  Restart();
  std::string reloaded;
  screen().Then([&] { reloaded = HostHistory[0]; });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(reloaded, host.substr(0, 63));
}

// Adding "new" moves "old" to the second slot, and closing must write both back while the comment
// line and the unrelated UDPRetry value stay in the file.
TEST_F(ProgramTest, SavedOnCloseInTheInteractiveMode) {
  WriteSettings("; my settings\n[Pellaro]\nHost1=old\nUDPRetry=7\n");
  screen().Then([&] {
    HistoryAdd("new");
  });
  EXPECT_EQ(Run(), 0);
  std::string text = ReadSettings();
  EXPECT_NE(text.find("; my settings"), std::string::npos);
  EXPECT_NE(text.find("UDPRetry=7"), std::string::npos);
  EXPECT_NE(text.find("Host1=new"), std::string::npos);
  EXPECT_NE(text.find("Host2=old"), std::string::npos);
  EXPECT_NE(text.find("Host5="), std::string::npos) << "empty entries are written as empty values";
}

TEST_F(ProgramTest, CommandLineRunLeavesTheFileAsItWas) {
  // The stored values differ from those expected after the run: UpdateSysTime is 0 here and must
  // end as 1, AddSeconds is 5 and must end empty. Loading any of them would therefore show.
  const std::string before =
      "[Pellaro]\nHost1=a\nHost2=b\nUpdateSysTime=0\nTimeServer=stored\nAddSeconds=5\n";
  WriteSettings(before);
  // The query ends at its first step, and the run closes by itself.
  w16test::FailNext(w16test::Op::GetServByName, 1, 11004);
  screen().Answer(IDOK);
  EXPECT_EQ(Run("cmdhost"), 1) << "no time came";
  EXPECT_STREQ(AppSettings.HostName, "cmdhost");
  EXPECT_STREQ(AppSettings.CorrectionText, "");
  EXPECT_EQ(AppSettings.UpdateSysTime, 1) << "forced on without reading the file";
  EXPECT_STREQ(HostHistory[0], "cmdhost") << "in memory only";
  EXPECT_STREQ(HostHistory[1], "") << "the stored history was not loaded";
  // Compares the whole text, so even a rewrite that kept the values but changed the layout would
  // fail.
  EXPECT_EQ(ReadSettings(), before);
}

}  // namespace
