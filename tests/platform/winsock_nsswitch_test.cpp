// Reading the name service switch: whether the local files come first, and
// whether only local files are asked, decide which lookups are answered at
// once and which go to a resolver thread.
#include <gtest/gtest.h>

#include <string>

#include "winsock/nsswitch.h"

namespace {

using w16::sock::NssOrder;
using w16::sock::ParseNssOrder;

TEST(NssOrderTest, SourcesOfADatabase) {
  struct Case {
    const char* text;
    const char* database;
    bool files_first;
    bool local_only;
    bool db_files = true;
  } cases[] = {
      {"hosts:          files dns\n", "hosts", true, false},
      {"hosts: files\n", "hosts", true, true},
      {"hosts:files dns\n", "hosts", true, false},
      {"hosts : files\n", "hosts", true, true},
      {"HOSTS: files\n", "hosts", true, true},
      {"  hosts:\tfiles [NOTFOUND=return] dns\n", "hosts", true, false},
      {"hosts: files [ !UNAVAIL = return ] db\n", "hosts", true, true},
      {"hosts: mdns4_minimal [NOTFOUND=return] files dns\n", "hosts", false, false},
      {"hosts: dns files\n", "hosts", false, false},
      {"services:       db files\n", "services", false, true},
      {"services: files sss\n", "services", true, false},
      {"# hosts: files\nhosts: dns\n", "hosts", false, false},  // a comment is no line
      {"hosts: dns # files\n", "hosts", false, false},
      {"hostsx: files\nhosts: dns\n", "hosts", false, false},  // another database
      {"hosts: files\nhosts: dns\n", "hosts", true, true},     // the first line of it
      {"services: files\n", "hosts", false, false},           // not named: not known
      {"hosts:\n", "hosts", false, false},                    // no sources
      {"", "hosts", false, false},
      // Without its files a "db" source is unavailable and passed over,
      // unless an action says what then.
      {"services:       db files\n", "services", true, true, false},
      {"services: db db files dns\n", "services", true, false, false},
      {"services: db [UNAVAIL=return] files\n", "services", false, true, false},
      {"services: db\n", "services", false, false, false},
      {"services: db dns files\n", "services", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.database) + " in \"" + c.text + "\"");
    NssOrder o = ParseNssOrder(c.text, c.database, c.db_files);
    EXPECT_EQ(o.files_first, c.files_first);
    EXPECT_EQ(o.local_only, c.local_only);
  }
}

}  // namespace
