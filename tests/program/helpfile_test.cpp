// The help file as Help > Index finds it: beside the executable, with an
// index whose links all lead somewhere, and a word on every message.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "harness.h"
#include "messages/messages.h"
#include "settings/dialogs.h"
#include "w16headless.h"
#include "zotar.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Collects what the first capture group matched, so a pattern passed here needs one group. The set
// drops repeats: two links to one topic count once.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
  return found;
}

// Escapes one character at a time, so the ampersand of an entity just written is not escaped
// again: "a<b" becomes "a&lt;b".
std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

class HelpFile : public harness::ProgramTest {
 protected:
  // The file at the path the program opens, after a real Help > Index.
  std::string OpenedHelp() {
    // The menu choice is queued first because Run returns only when the program has ended.
    // HelpPath still holds its value then, as the globals are reset only at teardown or restart.
    screen().Menu(IDM_HELPINDEX);
    EXPECT_EQ(Run(), 0);
    return ReadFile(HelpPath);
  }
};

TEST_F(HelpFile, LiesBesideTheBuiltProgram) {
  std::string text = OpenedHelp();
  // Keeps the path up to and including its last slash, so "/a/b" gives "/a/". Without a slash,
  // npos + 1 wraps to 0 and the directory is empty.
  std::string dir(HelpPath, std::string(HelpPath).rfind('/') + 1);
  EXPECT_TRUE(std::ifstream(dir + "veskorn").good()) << "the program is built into " << dir;
  ASSERT_FALSE(text.empty()) << HelpPath << " is missing: build the veskorn target";
  EXPECT_NE(text.find("<html>"), std::string::npos);
}

TEST_F(HelpFile, IndexLinksEveryTopicAndEveryLinkLands) {
  std::string text = OpenedHelp();
  ASSERT_FALSE(text.empty()) << HelpPath;
  const std::regex anchor("<a name=\"([^\"]+)\">");
  const std::regex link("href=\"#([^\"]+)\"");
  std::set<std::string> anchors = Matches(text, anchor);
  // The index is the first screen: everything before the first rule.
  size_t rule = text.find("<hr>");
  // Without this stop, a missing rule would make the substring the whole file, and links in the
  // topics would pass for index links.
  ASSERT_NE(rule, std::string::npos);
  std::string index = text.substr(0, rule);
  std::set<std::string> index_links = Matches(index, link);

  EXPECT_TRUE(anchors.count("index")) << "the index itself is a target";
  EXPECT_GE(index_links.size(), 8u) << "the topics on using the program";
  // Checks both directions: first that the index reaches each anchor but its own, then that links
  // anywhere in the file have an anchor.
  for (const std::string& name : anchors) {
    if (name == "index") continue;
    EXPECT_TRUE(index_links.count(name)) << "topic #" << name << " is not in the index";
  }
  for (const std::string& target : Matches(text, link))
    EXPECT_TRUE(anchors.count(target)) << "#" << target << " leads nowhere";
}

TEST_F(HelpFile, ExplainsEveryProgramMessage) {
  std::string text = OpenedHelp();
  ASSERT_FALSE(text.empty()) << HelpPath;
  int explained = 0;
  for (int i = 0; i < StringTableCount(); ++i) {
    const STRINGRES16& entry = StringTableEntries()[i];
    // Only ids 2 to 18 have to appear in the help; other table entries are skipped.
    if (entry.id < 2 || entry.id > 18) continue;
    EXPECT_NE(text.find(Html(entry.text)), std::string::npos) << "message " << entry.id << ": " << entry.text;
    ++explained;
  }
  // Fails the test if no entry was in range, when the loop would have checked nothing.
  EXPECT_GT(explained, 0) << "the string table holds the messages";
}

}  // namespace
