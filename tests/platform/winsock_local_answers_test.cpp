// Which lookups are answered at once from local files, and which go to a
// resolver thread: the name service switch (whether the local files come
// first, whether only local files are asked) and the system's own files.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "w16sockerr.h"
#include "winsock/nsswitch.h"
#include "winsock/resolver.h"

namespace {

using w16::sock::HostEntry;
using w16::sock::NssOrder;
using w16::sock::ParseNssOrder;
using w16::sock::ServiceEntry;
using w16::sock::SystemSource;

// Checks how a lookup is either answered on the spot or left to others. ParseNssOrder reduces the
// switch's text to two flags, files_first and local_only. HostAtOnce and ServiceAtOnce get such
// flags and a file path through a SystemSource, so the tests put in their own and do not depend on
// the machine's configuration. A false return leaves the lookup to another source, and the tests
// then ignore the entry; true means it is settled, and the error tells whether an entry was found.
TEST(NssOrderTest, SourcesOfADatabase) {
  struct Case {
    const char* text;
    const char* database;
    // True when the local files are the first source that can answer; "db files" gives true only
    // once db is passed over for want of its files.
    bool files_first;
    // True when no source beyond files and db is listed. A missing line, an empty one, or a lone
    // db without its files gives false for both flags, so an unknown order never counts as local.
    bool local_only;
    // Whether the db source has its files. It defaults to true, so only the rows about a missing
    // database spell it out.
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

class SystemFilesTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so the files go away however the test ends.
  void TearDown() override {
    for (auto& f : files_) std::remove(f.c_str());
  }
  std::string Write(const std::string& name, const std::string& text) {
    // The process id keeps test processes running side by side from overwriting each other's
    // files.
    std::string path = ::testing::TempDir() + "winsock_local_" + std::to_string(getpid()) + "_" + name;
    // The unnamed stream closes at the end of the statement, so the text is on file before the
    // path is handed out.
    std::ofstream(path) << text;
    files_.push_back(path);
    return path;
  }
  static SystemSource Source(bool files_first, bool local_only, const std::string& file) {
    // Captures by copy, because the function is called after this one has returned and its
    // parameters are gone.
    return SystemSource{[=] { return NssOrder{files_first, local_only}; }, file};
  }
  static uint32_t Addr(const char* dotted) { return inet_addr(dotted); }

 private:
  std::vector<std::string> files_;
};

TEST_F(SystemFilesTest, HostsAnsweredAtOnceAndLeftToTheResolver) {
  std::string system = Write("hosts",
                             "127.0.0.1 localhost\n"
                             "::1 localhost ip6-localhost\n"
                             "::ffff:127.0.0.5 mapped\n"
                             "fe80::1 sixonly\n"
                             "127.0.0.7 both.example both\n"
                             "127.0.0.8 both\n");
  std::string ours = Write("ours", "127.0.0.9 both\n");
  struct Case {
    const char* what;
    // nullptr stands for the file written as ours, whose path is known only at run time; any other
    // value is passed on as it is.
    const char* our_file;
    const char* name;
    bool files_first;
    bool at_once;
    std::vector<const char*> addresses;
    const char* entry_name;
  } cases[] = {
      {"system file first", "", "both", true, true, {"127.0.0.7", "127.0.0.8"}, "both.example"},
      {"IPv6 loopback counts as IPv4's", "", "ip6-localhost", true, true, {"127.0.0.1"}, "localhost"},
      {"the same address once", "", "localhost", true, true, {"127.0.0.1"}, "localhost"},
      {"a mapped address", "", "mapped", true, true, {"127.0.0.5"}, "mapped"},
      {"IPv6 alone: the resolver's", "", "sixonly", true, false, {}, nullptr},
      {"not in the file: the resolver's", "", "elsewhere", true, false, {}, nullptr},
      {"switch asks another source first", "", "both", false, false, {}, nullptr},
      {"our file comes first", nullptr, "both", true, true, {"127.0.0.9"}, "both"},
      {"a dotted address, whatever the switch", "", "127.0.0.3", false, true, {"127.0.0.3"}, "127.0.0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostEntry e;
    // Not a value the test accepts, so the call itself has to write the 0.
    int error = -1;
    // local_only is false in every row, so a name the file lacks may still be known elsewhere and
    // has to be left open.
    bool at_once =
        w16::sock::HostAtOnce(c.our_file ? c.our_file : ours, c.name, &e, &error, Source(c.files_first, false, system));
    ASSERT_EQ(at_once, c.at_once);
    if (!at_once) continue;
    EXPECT_EQ(error, 0);
    std::vector<uint32_t> want;
    for (const char* a : c.addresses) want.push_back(Addr(a));
    EXPECT_EQ(e.addresses, want);
    // The first name on the first matching line, not the name asked for: both comes back as
    // both.example.
    EXPECT_EQ(e.name, c.entry_name);
  }
}

TEST_F(SystemFilesTest, ServicesAnsweredAtOnceAndLeftToTheSystem) {
  std::string system = Write("services", "daytime 13/tcp\ntime 37/tcp timserver\n");
  std::string tcp = "tcp";
  struct Case {
    const char* what;
    const char* name;
    bool files_first;
    bool at_once;
    uint16_t port;
  } cases[] = {
      {"system file first", "time", true, true, 37},
      {"by its alias", "timserver", true, true, 37},
      {"not in the file: the other sources'", "ntp", true, false, 0},
      {"switch asks another source first", "time", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServiceEntry e;
    int error = -1;
    bool at_once = w16::sock::ServiceAtOnce("", c.name, &tcp, &e, &error, Source(c.files_first, false, system));
    ASSERT_EQ(at_once, c.at_once);
    if (!at_once) continue;
    EXPECT_EQ(error, 0);
    // The entry holds the port in host order, a plain 37, unlike s_port in a servent.
    EXPECT_EQ(e.port, c.port);
  }
  // A services file of our own answers, the system's never asked.
  std::string ours = Write("ours", "time 3737/tcp\n");
  ServiceEntry e;
  int error = -1;
  // True with an error: a definite no is an answer too. The same name missing from the system's
  // file gave false above, because other sources might still know it.
  EXPECT_TRUE(w16::sock::ServiceAtOnce(ours, "ntp", &tcp, &e, &error, Source(true, false, system)));
  EXPECT_EQ(error, WSANO_DATA);
}

}  // namespace
