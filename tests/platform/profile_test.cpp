// Private profile files: reading, the integer rule, writes that keep the rest
// of a hand-edited file, where the files live, junk files, writes that
// survive the writer being killed, files that are not plain files or cannot
// be replaced, and the parsed file kept between reads.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/profile_cache.h"
#include "kernel/profile_write.h"
#include "w16api.h"
#include "w16test.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFile = "VESKORN.INI";
constexpr const char* kSection = "Pellaro";

// Each case gets a fresh directory as its profile directory (not yet created,
// so the first write has to make it) and the environment put back after.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16test::ResetPlatform();
    for (const char* name : kEnvironment) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    char temp[] = "/tmp/clockwell-profile-XXXXXX";
    ASSERT_NE(mkdtemp(temp), nullptr);
    root_ = temp;
    dir_ = root_ + "/profile";
    setenv("CLOCKWELL_PROFILE_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        setenv(kEnvironment[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kEnvironment[i]);
    }
    w16::ShiftProfileCacheTimeForTest(std::chrono::nanoseconds(0));
    std::error_code ignored;
    chmod(dir_.c_str(), 0700);  // a read-only directory would keep its files
    fs::remove_all(root_, ignored);
    w16test::ResetPlatform();
  }

  std::string Path(const std::string& name = kFile) const { return dir_ + "/" + name; }

  void Plant(const std::string& contents, const std::string& name = kFile) const {
    fs::create_directories(dir_);
    std::ofstream(Path(name), std::ios::binary) << contents;
  }

  std::string Slurp(const std::string& name = kFile) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static std::string Read(const char* key, const char* def = "", int size = 256, const char* section = kSection) {
    std::vector<char> buf(static_cast<size_t>(size) + 8, 'Z');
    int n = GetPrivateProfileString(section, key, def, buf.data(), size, kFile);
    std::string text(buf.data());
    EXPECT_EQ(n, static_cast<int>(text.size())) << key;
    return text;
  }

  static INT16 ReadInt(const char* key, int def, const char* section = kSection) {
    return static_cast<INT16>(GetPrivateProfileInt(section, key, def, kFile));
  }

  static BOOL Write(const char* key, const char* value, const char* section = kSection) {
    return WritePrivateProfileString(section, key, value, kFile);
  }

  static constexpr const char* kEnvironment[] = {"CLOCKWELL_PROFILE_DIR", "XDG_CONFIG_HOME", "HOME"};
  std::vector<std::optional<std::string>> saved_;
  std::string root_;
  std::string dir_;
};

TEST_F(ProfileTest, NoFileGivesTheDefaults) {
  struct IntCase {
    const char* key;
    int def;
  };
  for (const IntCase& c : {IntCase{"TCPTimeout", 30}, IntCase{"UDPTimeout", 192}, IntCase{"UDPRetry", 3},
                           IntCase{"UseTCP", 1}, IntCase{"UpdateSysTime", 0}, IntCase{"Neg", -1}})
    EXPECT_EQ(ReadInt(c.key, c.def), c.def) << c.key;
  EXPECT_EQ(Read("TimeServer"), "");
  EXPECT_EQ(Read("TimeServer", "keep.host"), "keep.host");
  EXPECT_EQ(Read("TimeServer", nullptr), "");
  EXPECT_EQ(Read("TimeServer", "cut  "), "cut");  // the default loses trailing blanks
  // Reading never creates anything.
  EXPECT_FALSE(fs::exists(dir_));

  // A file without the section, or the section without the key, gives the same.
  Plant("[Other]\nTimeServer=elsewhere\nUseTCP=0\n");
  EXPECT_EQ(Read("TimeServer", "d"), "d");
  EXPECT_EQ(ReadInt("UseTCP", 1), 1);
  Plant("[Pellaro]\nHost1=a\n");
  EXPECT_EQ(Read("TimeServer", "d"), "d");
  EXPECT_EQ(ReadInt("UseTCP", 1), 1);
}

TEST_F(ProfileTest, TextsAreCutToTheBufferLessOne) {
  const std::string seventy(70, 'x');
  Plant("[Pellaro]\nTimeServer=" + seventy + "\n");
  struct Case {
    int size;
    size_t want;
  };
  for (const Case& c : {Case{65, 64}, Case{64, 63}, Case{41, 40}, Case{71, 70}, Case{70, 69}, Case{200, 70},
                        Case{1, 0}}) {
    std::string got = Read("TimeServer", "", c.size);
    EXPECT_EQ(got, seventy.substr(0, c.want)) << "size " << c.size;
  }
  // A default is cut the same way.
  EXPECT_EQ(Read("Absent", "abcdef", 4), "abc");
  // No room at all: nothing written, nothing copied.
  char buf[4] = {'Z', 'Z', 'Z', 'Z'};
  EXPECT_EQ(GetPrivateProfileString(kSection, "TimeServer", "", buf, 0, kFile), 0);
  EXPECT_EQ(buf[0], 'Z');
}

TEST_F(ProfileTest, IntegersAreCutTo16BitsAndReadAsSigned) {
  struct Case {
    const char* text;
    INT16 want;
  };
  const Case cases[] = {
      {"70000", 4464},   {"65535", -1},     {" -12x", -12},     {"abc", 0},    {"", 0},
      {"+7", 7},         {"060", 60},       {"32767", 32767},   {"32768", -32768},
      {"-70000", -4464}, {"12 34", 12},     {"0x10", 0},        {"- 5", 0},    {"\"25\"", 25},
      {"99999999999999999999", -1},  // the low 16 bits of the number, however long
  };
  std::string file = "[Pellaro]\n";
  for (size_t i = 0; i < std::size(cases); ++i) file += "K" + std::to_string(i) + "=" + cases[i].text + "\n";
  Plant(file);
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string key = "K" + std::to_string(i);
    EXPECT_EQ(ReadInt(key.c_str(), 555), cases[i].want) << "\"" << cases[i].text << "\"";
  }
  EXPECT_EQ(ReadInt("Missing", 555), 555);
  EXPECT_EQ(GetPrivateProfileInt(kSection, "K1", 0, kFile), 65535u);  // the bit pattern, as a UINT
}

// A file a person edited: odd case, blanks, comments, other sections and an
// unknown key. Reads see through the formatting; writes change only their
// own lines and put new keys where they belong.
TEST_F(ProfileTest, HandEditedFileSurvivesWrites) {
  struct Case {
    const char* name;
    const char* eol;
    bool final_eol;
  };
  for (const Case& c : {Case{"LF", "\n", true}, Case{"CRLF", "\r\n", true}, Case{"LF, no final", "\n", false},
                        Case{"CRLF, no final", "\r\n", false}}) {
    SCOPED_TRACE(c.name);
    auto lines = [&](std::vector<std::string> ls, bool final_eol) {
      std::string text;
      for (size_t i = 0; i < ls.size(); ++i) text += ls[i] + (i + 1 < ls.size() || final_eol ? c.eol : "");
      return text;
    };
    Plant(lines({"; Clockwell settings, edited by hand", "[Other]", "TimeServer=not-this-one", "",
                 "  [ pellaro ]  ", "  timeserver  =  old.host  ", "UseTCP = 0", "; keep this comment",
                 "Mystery=42", "", "[Last]", "x=y"},
                c.final_eol));

    EXPECT_EQ(Read("TimeServer"), "old.host");
    EXPECT_EQ(Read("TIMESERVER", "", 256, "PELLARO"), "old.host");
    EXPECT_EQ(ReadInt("usetcp", 1), 0);
    EXPECT_EQ(Read("x", "", 256, "Last"), "y");

    EXPECT_TRUE(Write("TimeServer", "new.host"));
    EXPECT_TRUE(Write("UDPTimeout", "060"));
    EXPECT_TRUE(Write("x", "z", "Last"));
    EXPECT_TRUE(Write("k", "v", "Fresh"));

    EXPECT_EQ(Slurp(), lines({"; Clockwell settings, edited by hand", "[Other]", "TimeServer=not-this-one", "",
                              "  [ pellaro ]  ", "  timeserver  =  new.host", "UseTCP = 0", "; keep this comment",
                              "Mystery=42", "UDPTimeout=060", "", "[Last]", "x=z", "", "[Fresh]", "k=v"},
                             true));
    EXPECT_EQ(Read("TimeServer"), "new.host");
    EXPECT_EQ(ReadInt("UDPTimeout", 192), 60);
    EXPECT_EQ(Read("TimeServer", "", 256, "Other"), "not-this-one");
    EXPECT_EQ(Read("Mystery"), "42");
    // No temporary file is left beside it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{kFile});
  }
}

TEST_F(ProfileTest, WriteCreatesDirectoryFileAndSection) {
  EXPECT_TRUE(Write("TimeServer", "time.host"));
  EXPECT_TRUE(Write("UseTCP", "1"));
  EXPECT_TRUE(Write("Host1", ""));
  EXPECT_EQ(Slurp(), "[Pellaro]\nTimeServer=time.host\nUseTCP=1\nHost1=\n");
  struct stat st;
  ASSERT_EQ(stat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // An empty value is a present key: it reads as empty, not as the default.
  EXPECT_EQ(Read("Host1", "dflt"), "");
  // A rewrite of the same value leaves the file as it was.
  EXPECT_TRUE(Write("UseTCP", "1"));
  EXPECT_EQ(Slurp(), "[Pellaro]\nTimeServer=time.host\nUseTCP=1\nHost1=\n");
}

TEST_F(ProfileTest, WriteKeepsTheFilesPermissions) {
  Plant("[Pellaro]\nUseTCP=0\n");
  ASSERT_EQ(chmod(Path().c_str(), 0640), 0);
  EXPECT_TRUE(Write("UseTCP", "1"));
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadInt("UseTCP", 5), 1);
}

// A profile linked elsewhere by its owner stays a link; the write goes to
// the file it names.
TEST_F(ProfileTest, WriteThroughASymbolicLinkKeepsTheLink) {
  fs::create_directories(root_ + "/dotfiles");
  const std::string target = root_ + "/dotfiles/veskorn.ini";
  std::ofstream(target) << "[Pellaro]\nUseTCP=0\n";
  fs::create_directories(dir_);
  fs::create_symlink(target, Path());
  EXPECT_TRUE(Write("UseTCP", "1"));
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_EQ(ReadInt("UseTCP", 5), 1);
  std::ifstream in(target);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[Pellaro]\nUseTCP=1\n");
}

TEST_F(ProfileTest, NullValueDeletesKeyAndNullKeyDeletesSection) {
  Plant("[A]\na=1\n[Pellaro]\n; about b\nb=2\nB=dup\nc=3\n\n[C]\nz=9\n");
  EXPECT_TRUE(Write("b", nullptr));
  EXPECT_EQ(Slurp(), "[A]\na=1\n[Pellaro]\n; about b\nc=3\n\n[C]\nz=9\n");
  EXPECT_EQ(Read("b", "gone"), "gone");
  EXPECT_TRUE(Write(nullptr, nullptr));
  EXPECT_EQ(Slurp(), "[A]\na=1\n[C]\nz=9\n");
  EXPECT_EQ(Read("c", "gone"), "gone");
  EXPECT_EQ(Read("z", "", 256, "C"), "9");
  // Deleting what is not there changes nothing and creates nothing.
  EXPECT_TRUE(Write("nothing", nullptr));
  EXPECT_EQ(Slurp(), "[A]\na=1\n[C]\nz=9\n");
  EXPECT_TRUE(WritePrivateProfileString(kSection, "x", nullptr, "OTHER.INI"));
  EXPECT_FALSE(fs::exists(Path("OTHER.INI")));
}

// Nothing a value or a name holds can add a line of its own to the file.
TEST_F(ProfileTest, LineBreaksCannotAddKeysOrSections) {
  struct Case {
    const char* key;
    const char* value;
    const char* stored_key;
    const char* stored_value;
  };
  const Case cases[] = {
      {"TimeServer", "evil\n[Pellaro]\nUpdateSysTime=1", "TimeServer", "evil"},
      {"TimeServer", "evil\r\nUpdateSysTime=1", "TimeServer", "evil"},
      {"TimeServer", "evil\rUpdateSysTime=1", "TimeServer", "evil"},
      {"AddSeconds\nUpdateSysTime", "1", "AddSeconds", "1"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    EXPECT_TRUE(Write(c.key, c.value));
    EXPECT_EQ(Read(c.stored_key), c.stored_value);
    EXPECT_EQ(ReadInt("UpdateSysTime", 7), 7);
    EXPECT_EQ(Slurp(), std::string("[Pellaro]\n") + c.stored_key + "=" + c.stored_value + "\n");
  }
  // Names that would read back as something else are refused.
  fs::remove_all(dir_);
  for (const char* key : {"", "  ", "a=b", ";comment", "[Sec]"}) EXPECT_FALSE(Write(key, "1")) << key;
  EXPECT_FALSE(Write("k", "1", "a]b"));
  EXPECT_FALSE(Write("k", "1", ""));
  EXPECT_FALSE(fs::exists(Path()));
}

// Files that are not tidy text are read without harm, and a write keeps
// their bytes.
TEST_F(ProfileTest, JunkFilesAreReadAndKept) {
  std::string binary;
  uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245 + 12345;
    binary += static_cast<char>(seed >> 24);
  }
  struct Case {
    const char* name;
    std::string contents;
    const char* server;  // what TimeServer reads as, or null for the default
  };
  const char with_nuls[] = "[Pellaro]\nTimeServer=ab\0cd\nUse\0TCP=0\n";
  const Case cases[] = {
      {"random bytes", binary, nullptr},
      {"NUL bytes", std::string(with_nuls, sizeof with_nuls - 1), "ab"},
      {"random bytes then the key", binary + "\n[Pellaro]\nTimeServer=after.junk\n", "after.junk"},
      {"very long line", std::string(1 << 20, 'L') + "\n[Pellaro]\nTimeServer=long\n", "long"},
      {"long value", "[Pellaro]\nTimeServer=" + std::string(300000, 'v'), ""},
      {"no final newline", "[Pellaro]\nTimeServer=last", "last"},
      {"unterminated header", "[Pellaro\nTimeServer=x\n", nullptr},
      {"lines without =", "[Pellaro]\njust words\n=\n  =novalue\nTimeServer=ok\n", "ok"},
      {"carriage returns only", "\r\r\r[Pellaro]\rTimeServer=x\r", nullptr},
      {"key before any section", "TimeServer=orphan\n[Pellaro]\n", nullptr},
      {"empty", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    Plant(c.contents);
    std::string server = Read("TimeServer", "dflt", 65);
    if (std::string(c.name) == "long value")
      EXPECT_EQ(server, std::string(64, 'v'));
    else
      EXPECT_EQ(server, c.server ? c.server : "dflt");
    EXPECT_EQ(ReadInt("UseTCP", 1), 1);

    EXPECT_TRUE(Write("Host1", "written"));
    EXPECT_EQ(Read("Host1"), "written");
    std::string after = Slurp();
    EXPECT_EQ(after.compare(0, c.contents.size(), c.contents), 0) << "the old bytes are kept";
  }
}

TEST_F(ProfileTest, ValuesInQuotesLoseThem) {
  Plant("[Pellaro]\na=\"quoted host\"\nb='single'\nc=\"unbalanced\nd=\"\ne=\"mixed'\n");
  EXPECT_EQ(Read("a"), "quoted host");
  EXPECT_EQ(Read("b"), "single");
  EXPECT_EQ(Read("c"), "\"unbalanced");
  EXPECT_EQ(Read("d"), "\"");
  EXPECT_EQ(Read("e"), "\"mixed'");
}

TEST_F(ProfileTest, FileIsReadAfreshOnEveryCall) {
  Plant("[Pellaro]\nTimeServer=first\n");
  EXPECT_EQ(Read("TimeServer"), "first");
  Plant("[Pellaro]\nTimeServer=second\n");  // another copy of the program wrote it
  EXPECT_EQ(Read("TimeServer"), "second");
  fs::remove(Path());
  EXPECT_EQ(Read("TimeServer", "gone"), "gone");
}

TEST_F(ProfileTest, NullKeyOrSectionListsNames) {
  Plant("[Pellaro]\nTimeServer=a\nUseTCP=1\n[Other]\nx=1\n[pellaro]\nusetcp=2\nHost1=h\n");
  char buf[64];
  int n = GetPrivateProfileString(kSection, nullptr, "", buf, sizeof buf, kFile);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n) + 1), std::string("TimeServer\0UseTCP\0Host1\0", 25));
  n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, kFile);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n) + 1), std::string("Pellaro\0Other\0", 15));
  // A list that does not fit is cut and still ends in two NULs.
  std::memset(buf, 'Z', sizeof buf);
  n = GetPrivateProfileString(kSection, nullptr, "", buf, 8, kFile);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(std::string(buf, 9), std::string("TimeSe\0\0Z", 9));
}

TEST_F(ProfileTest, LocationOfTheProfileDirectory) {
  struct Case {
    const char* name;
    const char* profile_dir;  // relative to the test's root; null: unset
    const char* xdg;          // relative to the root, "!" + text: as it stands; null: unset
    const char* home;
    const char* expected;     // where the file lands, relative to the root
  };
  const Case cases[] = {
      {"setting wins", "mine", "xdg", "home", "mine/VESKORN.INI"},
      {"config home", nullptr, "xdg", "home", "xdg/clockwell/VESKORN.INI"},
      {"home", nullptr, nullptr, "home", "home/.config/clockwell/VESKORN.INI"},
      {"relative config home is ignored", nullptr, "!relative/xdg", "home", "home/.config/clockwell/VESKORN.INI"},
      {"empty setting is ignored", "", "xdg", "home", "xdg/clockwell/VESKORN.INI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = [&](const char* var, const char* value) {
      if (!value)
        unsetenv(var);
      else if (value[0] == '!')
        setenv(var, value + 1, 1);
      else
        setenv(var, *value ? (root_ + "/" + value).c_str() : "", 1);
    };
    set("CLOCKWELL_PROFILE_DIR", c.profile_dir);
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_TRUE(Write("TimeServer", c.name));
    const std::string where = root_ + "/" + c.expected;
    EXPECT_TRUE(fs::exists(where)) << where;
    EXPECT_EQ(Read("TimeServer"), c.name);
    struct stat st;
    ASSERT_EQ(stat(fs::path(where).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    fs::remove(where);
  }
  // The relative one would have been taken from the working directory.
  EXPECT_FALSE(fs::exists("relative/xdg/clockwell"));
}

// A name with directories in it reaches no file outside the profile
// directory: only its last component counts. Its case is kept.
TEST_F(ProfileTest, FileNamesStayInsideTheProfileDirectory) {
  fs::create_directories(root_ + "/outside");
  const std::string absolute = root_ + "/outside/abs.ini";
  struct Case {
    std::string given;
    const char* lands_as;  // null: refused
  };
  const Case cases[] = {
      {"../outside/up.ini", "up.ini"},
      {"sub/dir/Veskorn.Ini", "Veskorn.Ini"},
      {"..\\..\\outside\\back.ini", "back.ini"},
      {absolute, "abs.ini"},
      {"..", nullptr},
      {".", nullptr},
      {"", nullptr},
      {"dir/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    BOOL ok = WritePrivateProfileString(kSection, "k", "v", c.given.c_str());
    if (c.lands_as) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(fs::exists(Path(c.lands_as)));
      char buf[8];
      EXPECT_EQ(GetPrivateProfileString(kSection, "k", "", buf, sizeof buf, c.given.c_str()), 1);
    } else {
      EXPECT_FALSE(ok);
      char buf[8];
      GetPrivateProfileString(kSection, "k", "dflt", buf, sizeof buf, c.given.c_str());
      EXPECT_STREQ(buf, "dflt");
    }
  }
  EXPECT_TRUE(fs::is_empty(root_ + "/outside"));
  EXPECT_FALSE(WritePrivateProfileString(kSection, "k", "v", nullptr));
}

// What a write cannot keep it does not replace.
TEST_F(ProfileTest, WriteRefusesFilesItCannotKeep) {
  // A directory where the file should be.
  fs::create_directories(Path());
  EXPECT_FALSE(Write("k", "v"));
  EXPECT_EQ(Read("k", "dflt"), "dflt");
  EXPECT_TRUE(fs::is_directory(Path()));
  fs::remove(Path());

  // A file too large to be read whole.
  const std::string huge = "[Pellaro]\nTimeServer=big\n" + std::string(5 << 20, '#') + "\n";
  Plant(huge);
  EXPECT_EQ(Read("TimeServer"), "big");
  EXPECT_FALSE(Write("TimeServer", "small"));
  EXPECT_EQ(fs::file_size(Path()), huge.size());
}

// Children of this process write the file; each helper ends its child with
// SIGKILL if it still runs and always reaps it.
class Child {
 public:
  template <typename Body>
  explicit Child(Body body) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      body(fds[1]);
      _exit(0);
    }
    close(fds[1]);
    progress_ = fds[0];
  }
  ~Child() {
    Kill();
    if (progress_ >= 0) close(progress_);
  }
  bool started() const { return pid_ > 0; }

  // Waits, at most `limit`, until the child has reported `count` steps;
  // false when it ended or the time ran out first.
  bool AwaitSteps(int count, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (steps_ < count) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{progress_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[256];
      ssize_t n = read(progress_, buf, sizeof buf);
      if (n <= 0) return false;
      steps_ += static_cast<int>(n);
    }
    return true;
  }
  // Every step the child reported, once it has ended.
  int AllSteps() {
    char buf[256];
    ssize_t n;
    while ((n = read(progress_, buf, sizeof buf)) > 0) steps_ += static_cast<int>(n);
    return steps_;
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    Reap();
  }
  // The child's exit status, reaped.
  int Reap() {
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int progress_ = -1;
  int steps_ = 0;
};

// Version i of the blob: its number, a run of one letter whose length
// depends on i, its number again. Any mix of two versions fails the check.
std::string Blob(int i) {
  return std::to_string(i) + ":" + std::string(static_cast<size_t>(20000 + (i % 7) * 1500), 'a' + i % 26) + ":" +
         std::to_string(i);
}

// Counts changes of the files in a directory, so a writer can be killed in
// the middle of putting its bytes down rather than between two writes.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const std::string& dir) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), IN_MODIFY) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~DirectoryWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  // Waits, at most `limit`, until `count` changes were seen.
  bool Await(int count, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (seen_ < count) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      alignas(inotify_event) char buf[4096];
      ssize_t n = read(fd_, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        ++seen_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return true;
  }

 private:
  int fd_;
  int seen_ = 0;
};

// The writer is killed at its Nth change of a file in the directory: while
// a temporary file or the profile itself is being written or synced.
TEST_F(ProfileTest, KilledWriterLeavesOldOrNewFile) {
  const std::string before = "; hand-written\n[Other]\nkeep=me\n";
  for (int kill_at : {1, 2, 5, 30, 120}) {
    SCOPED_TRACE("killed at change " + std::to_string(kill_at));
    fs::remove_all(dir_);
    Plant(before);
    DirectoryWatch watch(dir_);
    ASSERT_TRUE(watch.ok());
    Child writer([](int progress) {
      for (int i = 0; i < 2000; ++i) {
        if (!WritePrivateProfileString(kSection, "Blob", Blob(i).c_str(), kFile)) _exit(1);
        if (write(progress, "x", 1) != 1) _exit(2);
      }
    });
    ASSERT_TRUE(writer.started());
    EXPECT_TRUE(watch.Await(kill_at, std::chrono::seconds(30)));
    writer.Kill();
    const int done = writer.AllSteps();

    std::vector<char> buf(40000);
    int n = GetPrivateProfileString(kSection, "Blob", "", buf.data(), static_cast<int>(buf.size()), kFile);
    std::string blob(buf.data(), static_cast<size_t>(n));
    if (blob.empty()) {
      // Killed during the first write: the old file, untouched.
      EXPECT_EQ(done, 0);
      EXPECT_EQ(Slurp(), before);
      continue;
    }
    // Every write reported done is in the file, and what is there is whole.
    int version = std::atoi(blob.c_str());
    EXPECT_GE(version, done - 1);
    EXPECT_EQ(blob, Blob(version));
    EXPECT_EQ(Slurp().compare(0, before.size(), before), 0);
    char keep[8];
    GetPrivateProfileString("Other", "keep", "", keep, sizeof keep, kFile);
    EXPECT_STREQ(keep, "me");
    // The next write clears away whatever the killed one left behind.
    EXPECT_TRUE(Write("After", "1"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{kFile});
  }
}

TEST_F(ProfileTest, WriteRemovesOnlyItsOwnStaleTemporaries) {
  const std::vector<std::string> stale = {".VESKORN.INI.Ab12Cd", ".VESKORN.INI.zzzzzz"};
  const std::vector<std::string> others = {".VESKORN.INI.toolong", ".VESKORN.INI.short", ".OTHER.INI.Ab12Cd",
                                           "notes.txt", "VESKORN.INI.Ab12Cd"};
  for (const auto& name : stale) Plant("junk", name);
  for (const auto& name : others) Plant("mine", name);
  EXPECT_TRUE(Write("k", "v"));
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(Path(name))) << name;
  for (const auto& name : others) EXPECT_EQ(Slurp(name), "mine") << name;
}

// Two copies of the program writing different keys at once both keep them.
TEST_F(ProfileTest, ConcurrentWritersLoseNoKeys) {
  constexpr int kKeys = 60;
  auto writer = [](char prefix) {
    return [prefix](int progress) {
      for (int i = 0; i < kKeys; ++i) {
        std::string key = prefix + std::to_string(i);
        if (!WritePrivateProfileString(kSection, key.c_str(), "1", kFile)) _exit(1);
      }
      if (write(progress, "x", 1) != 1) _exit(2);
    };
  };
  Child a(writer('A'));
  Child b(writer('B'));
  ASSERT_TRUE(a.started() && b.started());
  EXPECT_TRUE(a.AwaitSteps(1, std::chrono::seconds(60)));
  EXPECT_TRUE(b.AwaitSteps(1, std::chrono::seconds(60)));
  int sa = a.Reap(), sb = b.Reap();
  EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
  EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
  int missing = 0;
  for (char prefix : {'A', 'B'})
    for (int i = 0; i < kKeys; ++i) {
      std::string key = prefix + std::to_string(i);
      if (ReadInt(key.c_str(), 0) != 1) ++missing;
    }
  EXPECT_EQ(missing, 0);
}

// ---- files that are not plain files, or cannot simply be replaced ----------

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

bool AsRoot() { return geteuid() == 0; }

// The rows for an ordinary user run as nobody where the tests run as root,
// else as whoever runs them.
uid_t UserUid() { return AsRoot() ? kNobody : geteuid(); }
gid_t UserGid() { return AsRoot() ? kNogroup : getegid(); }

// What a child process did: the body's result and its standard error.
struct ChildRun {
  bool finished = false;  // false: killed by a signal (a hang, a crash)
  int code = -1;
  std::string err;
};

// Runs `body` in a child process, as the ordinary user of the user rows when
// `as_user`, with standard error caught. A child still running after 20 s
// is ended by its alarm, so a write that blocks fails the test rather than
// stalling it. (A pipe, not a file, takes the child's standard error, so a
// file size limit set in the child leaves it alone.)
template <typename Body>
ChildRun InChild(bool as_user, Body body) {
  ChildRun run;
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    if (as_user && AsRoot()) {
      if (setgroups(0, nullptr) != 0 || setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
          setresuid(kNobody, kNobody, kNobody) != 0)
        _exit(120);
    }
    alarm(20);
    _exit(body());
  }
  close(err[1]);
  // Until the child's end closes the pipe.
  char buf[4096];
  ssize_t n;
  while ((n = read(err[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) run.err.append(buf, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  run.finished = pid > 0 && WIFEXITED(status);
  run.code = run.finished ? WEXITSTATUS(status) : -1;
  return run;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct stat StatOf(const std::string& path, bool follow = true) {
  struct stat st {};
  if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) st.st_mode = 0;
  return st;
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator(dir, ignored)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Refusal(const std::string& path, const std::string& reason) {
  return std::string(program_invocation_short_name) + ": cannot write " + path + ": " + reason + "\n";
}

// The body of a child that writes one key: 0 when the write returned TRUE.
int WriteOne(const char* key, const char* value) {
  return WritePrivateProfileString(kSection, key, value, kFile) ? 0 : 1;
}

// Nothing that is not a regular file is opened for reading, written or
// replaced, also behind a link: reads give the defaults at once (a FIFO
// without a writer would block an open), writes fail and say so once.
TEST_F(ProfileTest, SpecialFilesReadAsAbsentAndRefuseWrites) {
  struct Case {
    const char* name;
    bool root_only;
    // Makes `path` the special file (or a link to one under `elsewhere`).
    std::function<bool(const std::string& path, const std::string& elsewhere)> make;
  };
  const Case cases[] = {
      {"FIFO", false, [](const std::string& p, const std::string&) { return mkfifo(p.c_str(), 0600) == 0; }},
      {"socket", false,
       [](const std::string& p, const std::string&) {
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         if (fd < 0 || p.size() >= sizeof addr.sun_path) return false;
         std::strcpy(addr.sun_path, p.c_str());
         bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
         close(fd);
         return ok;
       }},
      {"directory", false, [](const std::string& p, const std::string&) { return mkdir(p.c_str(), 0700) == 0; }},
      {"link to a FIFO", false,
       [](const std::string& p, const std::string& elsewhere) {
         return mkfifo((elsewhere + "/fifo").c_str(), 0600) == 0 && symlink((elsewhere + "/fifo").c_str(), p.c_str()) == 0;
       }},
      // A private copy of /dev/null, so that a fault replaces no device of the system's.
      {"link to a device", true,
       [](const std::string& p, const std::string& elsewhere) {
         return mknod((elsewhere + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                symlink((elsewhere + "/null").c_str(), p.c_str()) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.root_only && !AsRoot()) {
      std::cout << "[ SKIPPED  ] " << c.name << ": making a device needs root" << std::endl;
      continue;
    }
    fs::remove_all(dir_);
    const std::string elsewhere = root_ + "/elsewhere";
    fs::remove_all(elsewhere);
    fs::create_directories(dir_);
    fs::create_directories(elsewhere);
    ASSERT_TRUE(c.make(Path(), elsewhere));
    const struct stat before = StatOf(Path()), link_before = StatOf(Path(), false);

    ChildRun run = InChild(false, [] {
      char buf[64];
      if (GetPrivateProfileString(kSection, "TimeServer", "dflt", buf, sizeof buf, kFile) != 4 ||
          std::strcmp(buf, "dflt") != 0)
        return 2;
      if (GetPrivateProfileInt(kSection, "UseTCP", 7, kFile) != 7) return 3;
      if (GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, kFile) != 0) return 4;
      // Two writes, one line.
      if (WriteOne("TimeServer", "h.example") == 0 || WriteOne("UseTCP", "0") == 0) return 5;
      return 0;
    });
    ASSERT_TRUE(run.finished) << "the child hung or crashed";
    EXPECT_EQ(run.code, 0) << "2: a value was read, 5: a write succeeded";
    EXPECT_EQ(run.err, Refusal(Path(), "not a regular file"));

    const struct stat after = StatOf(Path()), link_after = StatOf(Path(), false);
    EXPECT_EQ(after.st_mode, before.st_mode) << "still the same kind of file";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(link_after.st_mode, link_before.st_mode) << "a link stays a link";
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{kFile}) << "no temporary file left";
  }
}

// A file without write bits refuses the write, as Windows refuses a
// read-only file, although renaming over it would work: as an ordinary
// user and as root. A file of someone else's that this user may not write is
// refused too, rather than replaced by one of the user's own.
TEST_F(ProfileTest, ReadOnlyFilesRefuseTheWrite) {
  struct Case {
    const char* name;
    bool as_user;
    mode_t mode;
    bool owned_by_user;
    const char* reason;
  };
  const Case cases[] = {
      {"0444, as a user", true, 0444, true, "the file is read-only"},
      {"0444, as root", false, 0444, true, "the file is read-only"},
      {"0400, as root", false, 0400, true, "the file is read-only"},
      {"root's 0644 file in the user's directory", true, 0644, false, "Permission denied"},
  };
  const std::string text = "; mine\n[Pellaro]\nTimeServer=keep.example\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!AsRoot() && (!c.as_user || !c.owned_by_user)) {
      std::cout << "[ SKIPPED  ] " << c.name << ": needs root" << std::endl;
      continue;
    }
    fs::remove_all(dir_);
    Plant(text);
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    if (c.as_user) {
      ASSERT_EQ(chown(dir_.c_str(), UserUid(), UserGid()), 0);
    }
    if (c.as_user && c.owned_by_user) {
      ASSERT_EQ(chown(Path().c_str(), UserUid(), UserGid()), 0);
    }
    ASSERT_EQ(chmod(Path().c_str(), c.mode), 0);
    const struct stat before = StatOf(Path());

    ChildRun run = InChild(c.as_user, [] { return WriteOne("TimeServer", "h.example"); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 1) << "the write returns FALSE";
    EXPECT_EQ(run.err, Refusal(Path(), c.reason));
    EXPECT_EQ(Slurp(), text);
    const struct stat after = StatOf(Path());
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(Read("TimeServer"), "keep.example") << "still read";
  }
}

// No temporary file can be made in a read-only directory: the file is
// rewritten in place, the new text in full before the old tail is cut. A
// file that is not there cannot be made, and says so.
TEST_F(ProfileTest, WritableFileInReadOnlyDirectoryIsRewrittenInPlace) {
  fs::create_directories(dir_);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  Plant("[Pellaro]\nTimeServer=a.much.longer.name.example\nUseTCP=1\n");
  ASSERT_EQ(chown(dir_.c_str(), UserUid(), UserGid()), 0);
  ASSERT_EQ(chown(Path().c_str(), UserUid(), UserGid()), 0);
  ASSERT_EQ(chmod(Path().c_str(), 0640), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  const ino_t inode = StatOf(Path()).st_ino;

  ChildRun run = InChild(true, [] {
    if (WriteOne("TimeServer", "h") != 0) return 1;
    if (WriteOne("AddSeconds", "-3600") != 0) return 2;
    if (WriteOne("Host1", nullptr) != 0) return 3;  // deleting what is not there
    // A file the directory cannot take.
    if (WritePrivateProfileString(kSection, "k", "v", "NEW.INI")) return 4;
    return 0;
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Slurp(), "[Pellaro]\nTimeServer=h\nUseTCP=1\nAddSeconds=-3600\n") << "the old tail is cut";
  EXPECT_EQ(StatOf(Path()).st_ino, inode);
  EXPECT_EQ(StatOf(Path()).st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{kFile});
  EXPECT_EQ(run.err, Refusal(Path("NEW.INI"), "Permission denied"));
}

// A file with a second link is rewritten in place, so that every link sees
// the change.
TEST_F(ProfileTest, HardLinkedFileIsRewrittenInPlace) {
  Plant("[Pellaro]\nTimeServer=first.long.name.example\n");
  const std::string other = root_ + "/other.ini";
  ASSERT_EQ(link(Path().c_str(), other.c_str()), 0);
  EXPECT_TRUE(Write("TimeServer", "h.example"));
  EXPECT_EQ(ReadWhole(other), "[Pellaro]\nTimeServer=h.example\n");
  EXPECT_TRUE(Write("UseTCP", "0"));
  EXPECT_EQ(ReadWhole(other), "[Pellaro]\nTimeServer=h.example\nUseTCP=0\n");
  EXPECT_EQ(Slurp(), ReadWhole(other));
  EXPECT_EQ(StatOf(Path()).st_ino, StatOf(other).st_ino);
  EXPECT_EQ(StatOf(Path()).st_nlink, 2u);
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{kFile});
}

// A write keeps the file's owner and group: root writing a user's file gives
// it back to the user; a user writing someone else's writable file in a
// sticky directory (no rename, no change of owner) rewrites it in place.
TEST_F(ProfileTest, WriteKeepsOwnerAndGroup) {
  if (!AsRoot()) GTEST_SKIP() << "files of another user need root to make";
  struct Case {
    const char* name;
    bool as_user;
    uid_t uid;
    gid_t gid;
    mode_t dir_mode;
    mode_t mode;
    bool same_inode;
  };
  const Case cases[] = {
      {"root writes a user's file", false, kNobody, kNogroup, 0700, 02640, false},
      {"a user writes root's file in a sticky directory", true, 0, 0, 01777, 0666, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    Plant("[Pellaro]\nUseTCP=1\n");
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir_.c_str(), c.dir_mode), 0);
    ASSERT_EQ(chown(Path().c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(Path().c_str(), c.mode), 0);
    const ino_t inode = StatOf(Path()).st_ino;
    ChildRun run = InChild(c.as_user, [] { return WriteOne("TimeServer", "h.example"); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Slurp(), "[Pellaro]\nUseTCP=1\nTimeServer=h.example\n");
    const struct stat st = StatOf(Path());
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_ino == inode, c.same_inode);
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{kFile});
  }
}

// A new text that cannot be put down (here a file size limit stands in for
// a full disk) leaves the old text: untouched when a temporary file was
// being written, put back when the file was being rewritten in place.
TEST_F(ProfileTest, WriteThatDoesNotFitLeavesTheOldText) {
  const std::string old_text = "[Pellaro]\nTimeServer=old.example\n";
  for (bool hard_linked : {false, true}) {
    SCOPED_TRACE(hard_linked ? "in place" : "by rename");
    fs::remove_all(dir_);
    fs::remove(root_ + "/other.ini");
    Plant(old_text);
    if (hard_linked) {
      ASSERT_EQ(link(Path().c_str(), (root_ + "/other.ini").c_str()), 0);
    }
    ChildRun run = InChild(false, [&] {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{old_text.size() + 10, old_text.size() + 10};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
      return WriteOne("TimeServer", std::string(100, 'x').c_str());
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, Refusal(Path(), std::strerror(EFBIG)));
    EXPECT_EQ(Slurp(), old_text);
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{kFile});
  }
}

// Records which files of a directory were opened or created.
class EventLog {
 public:
  EventLog(const std::string& dir, uint32_t mask) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), mask) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~EventLog() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // Events are queued by the call that causes them, so whatever this
  // process did is there already. The queue merges an event with the one
  // before it when both are the same: watch opens with closes, so that two
  // opens are never next to each other.
  std::vector<std::string> Names(uint32_t mask) {
    alignas(inotify_event) char buf[4096];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        events_.emplace_back(e->mask, e->len ? std::string(e->name) : std::string());
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    std::vector<std::string> names;
    for (const auto& [m, name] : events_)
      if (m & mask) names.push_back(name);
    return names;
  }
  int Count(uint32_t mask, const std::string& name) {
    auto names = Names(mask);
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
  // Waits, at most `limit`, for an event of `mask` on the directory itself.
  bool AwaitOnDirectory(uint32_t mask, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (Count(mask, "") == 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left.count()));
    }
    return true;
  }

 private:
  int fd_;
  std::vector<std::pair<uint32_t, std::string>> events_;
};

// Through a link to a regular file elsewhere, the temporary file is made
// next to the target (where the rename can reach), and the target's
// directory is where a killed writer's temporary file is cleared away. A
// link to nothing is not turned into a file.
TEST_F(ProfileTest, LinkedFileIsReplacedNextToItsTarget) {
  const std::string real_dir = root_ + "/dotfiles";
  fs::create_directories(real_dir);
  fs::create_directories(dir_);
  const std::string target = real_dir + "/my.ini";
  std::ofstream(target) << "[Pellaro]\nUseTCP=0\n";
  std::ofstream(real_dir + "/.my.ini.Ab12Cd") << "left by a killed writer";
  fs::create_symlink(target, Path());
  EventLog at_target(real_dir, IN_CREATE);
  EventLog at_link(dir_, IN_CREATE);
  ASSERT_TRUE(at_target.ok() && at_link.ok());

  EXPECT_TRUE(Write("UseTCP", "1"));
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_EQ(ReadWhole(target), "[Pellaro]\nUseTCP=1\n");
  auto created = at_target.Names(IN_CREATE);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].rfind(".my.ini.", 0), 0u) << created[0];
  EXPECT_TRUE(at_link.Names(IN_CREATE).empty());
  EXPECT_EQ(Listing(real_dir), std::vector<std::string>{"my.ini"});

  const std::string missing = real_dir + "/missing.ini";
  fs::remove(Path());
  fs::create_symlink(missing, Path());
  ChildRun run = InChild(false, [] { return WriteOne("UseTCP", "1"); });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, Refusal(Path(), "it is a link to a file that does not exist"));
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_FALSE(fs::exists(missing));
}

// While another process holds the directory's lock a write waits, but only
// for a bounded time, then fails and says so; once the lock is free it goes
// through, also when it is freed during the wait.
TEST_F(ProfileTest, WriteWaitsForTheLockOnlyBriefly) {
  Plant("[Pellaro]\nUseTCP=1\n");
  int held = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);  // another open file: the child's lock conflicts with it

  const auto start = std::chrono::steady_clock::now();
  ChildRun run = InChild(false, [] { return WriteOne("UseTCP", "0"); });
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(run.finished) << "the write did not end";
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, Refusal(Path(), "another process holds the lock on " + dir_));
  EXPECT_GE(waited, w16::kLockWait * 3 / 4) << "it gave up without waiting";
  EXPECT_EQ(Slurp(), "[Pellaro]\nUseTCP=1\n");

  // Freed while the writer waits: the writer opens the directory to lock it.
  EventLog opens(dir_, IN_OPEN);
  ASSERT_TRUE(opens.ok());
  pid_t pid = fork();
  if (pid == 0) {
    close(held);  // the lock goes with the last descriptor of its open file
    alarm(20);
    _exit(WriteOne("UseTCP", "0"));
  }
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(opens.AwaitOnDirectory(IN_OPEN, std::chrono::seconds(10)));
  close(held);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Slurp(), "[Pellaro]\nUseTCP=0\n");
}

// A file saved by an editor that puts a UTF-8 byte order mark first: the
// section is found and the mark stays.
TEST_F(ProfileTest, ByteOrderMarkIsSkippedAndKept) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // once TimeServer=h is written
  };
  const Case cases[] = {
      {"LF", bom + "[Pellaro]\nUseTCP=0\n", bom + "[Pellaro]\nUseTCP=0\nTimeServer=h\n"},
      {"CRLF", bom + "[pellaro]\r\nTimeServer=old\r\n", bom + "[pellaro]\r\nTimeServer=h\r\n"},
      {"only the mark", bom, bom + "[Pellaro]\nTimeServer=h\n"},
      {"a mark further on is text", "\n" + bom + "[Pellaro]\nUseTCP=0\n",
       "\n" + bom + "[Pellaro]\nUseTCP=0\n\n[Pellaro]\nTimeServer=h\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    Plant(c.before);
    EXPECT_TRUE(Write("TimeServer", "h"));
    EXPECT_EQ(Slurp(), c.after);
    EXPECT_EQ(Read("TimeServer"), "h");
  }
  Plant(bom + "[Pellaro]\nUseTCP=0\n");
  EXPECT_EQ(ReadInt("UseTCP", 1), 0);
  char buf[32];
  int n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, kFile);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), std::string("Pellaro\0", 8));
}

// One Setup OK makes six writes: a file that refuses them is one line on
// standard error, said again only after a write of it went through.
TEST_F(ProfileTest, FailedWritesAreSaidOnce) {
  Plant("[Pellaro]\nUseTCP=1\n");
  const std::string path = Path();
  ChildRun run = InChild(false, [&path] {
    chmod(path.c_str(), 0444);
    for (const char* key : {"UseTCP", "UpdateSysTime", "TimeServer", "AddSeconds", "UDPRetry", "UDPTimeout"})
      if (WriteOne(key, "1") == 0) return 1;
    chmod(path.c_str(), 0644);
    if (WriteOne("UseTCP", "0") != 0) return 2;
    chmod(path.c_str(), 0444);
    if (WriteOne("UseTCP", "1") == 0) return 3;
    return 0;
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, Refusal(path, "the file is read-only") + Refusal(path, "the file is read-only"));
  EXPECT_EQ(Slurp(), "[Pellaro]\nUseTCP=0\n");
}

// ---- the parsed file kept between reads ------------------------------------

// A start-up reads several keys: the file is opened once while it does not
// change, and any change (its size, its inode, a write, its removal) is
// seen by the next read.
TEST_F(ProfileTest, FileIsOpenedOncePerChange) {
  w16::ShiftProfileCacheTimeForTest(std::chrono::seconds(10));  // every file counts as settled
  Plant("[Pellaro]\nTCPTimeout=30\nUDPTimeout=192\nUDPRetry=3\nUseTCP=1\n");
  EventLog opens(dir_, IN_OPEN | IN_CLOSE_NOWRITE);
  ASSERT_TRUE(opens.ok());
  auto startup = [] {
    return std::vector<int>{ReadInt("TCPTimeout", 0), ReadInt("UDPTimeout", 0), ReadInt("UDPRetry", 0),
                            ReadInt("UseTCP", 0)};
  };
  EXPECT_EQ(startup(), (std::vector<int>{30, 192, 3, 1}));
  EXPECT_EQ(startup(), (std::vector<int>{30, 192, 3, 1}));
  EXPECT_EQ(opens.Count(IN_OPEN, kFile), 1);

  struct Change {
    const char* name;
    std::function<void()> make;
    int tcp_timeout;  // what the next read gives
  };
  const std::string path = Path();
  const Change changes[] = {
      {"rewritten, another size", [&] { Plant("[Pellaro]\nTCPTimeout=100\n"); }, 100},
      {"replaced by rename", [&] {
         std::ofstream(path + ".new") << "[Pellaro]\nTCPTimeout=200\n";
         fs::rename(path + ".new", path);
       }, 200},
      {"written by the program", [] { Write("TCPTimeout", "5"); }, 5},
      {"removed", [&] { fs::remove(path); }, 0},
      {"back", [&] { Plant("[Pellaro]\nTCPTimeout=77\n"); }, 77},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.make();
    const int before = opens.Count(IN_OPEN, kFile);
    EXPECT_EQ(ReadInt("TCPTimeout", 0), c.tcp_timeout);
    EXPECT_EQ(ReadInt("TCPTimeout", 0), c.tcp_timeout);
    const int reads = opens.Count(IN_OPEN, kFile) - before;
    EXPECT_EQ(reads, c.tcp_timeout ? 1 : 0) << "one read per change";
  }

  // A step of the clock drops what is kept.
  w16::ShiftProfileCacheTimeForTest(std::chrono::seconds(20));
  const int before = opens.Count(IN_OPEN, kFile);
  EXPECT_EQ(ReadInt("TCPTimeout", 0), 77);
  EXPECT_EQ(ReadInt("TCPTimeout", 0), 77);
  EXPECT_EQ(opens.Count(IN_OPEN, kFile) - before, 1);
}

// A file changed just before it was read may change again within the same
// tick of the kernel's clock without a new stamp: it is read every time.
TEST_F(ProfileTest, FreshlyChangedFileIsReadEveryTime) {
  w16::ShiftProfileCacheTimeForTest(-std::chrono::seconds(10));  // every file counts as fresh
  Plant("[Pellaro]\nTimeServer=first\n");
  EventLog opens(dir_, IN_OPEN | IN_CLOSE_NOWRITE);
  ASSERT_TRUE(opens.ok());
  EXPECT_EQ(Read("TimeServer"), "first");
  EXPECT_EQ(Read("TimeServer"), "first");
  EXPECT_EQ(opens.Count(IN_OPEN, kFile), 2);
  // The same size, the same inode, in all likelihood the same stamp.
  Plant("[Pellaro]\nTimeServer=later\n");
  EXPECT_EQ(Read("TimeServer"), "later");
}

}  // namespace

// ---- safe as root, kills during a rewrite in place, many writers ------------

namespace {

// A count from the environment (for a longer run from bench/), else `fallback`.
int CountFromEnvironment(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

}  // namespace

// The user of a profile directory could point a link in it, or a link on the
// way to it, at any file: a write, as root or as anyone, never follows a
// link or goes into a directory that another user owns or anyone may write
// (unless it is sticky). Reading through such a link is harmless and stays.
TEST_F(ProfileTest, LinksAndDirectoriesOfOthersAreNotWrittenThrough) {
  const std::string victim = root_ + "/victim";
  const std::string victim_text = "[Pellaro]\nTimeServer=victim.example\n";
  const std::string victim_dir = root_ + "/victimdir";
  const std::string nobody = "nobody (uid 65534)";
  struct Case {
    const char* name;
    bool root_only;
    // Sets the scene; returns the profile directory to write in.
    std::function<std::string()> make;
    // The refusal said; empty where the write goes through.
    std::function<std::string(const std::string& profile)> refusal;
  };
  auto as_user = [](const std::function<int()>& body) {
    ChildRun run = InChild(true, body);
    return run.finished && run.code == 0;
  };
  const Case cases[] = {
      {"the user's link to root's file, in the user's directory", true,
       [&] {
         fs::create_directories(dir_);
         EXPECT_EQ(chown(dir_.c_str(), kNobody, kNogroup), 0);
         EXPECT_TRUE(as_user([&] { return symlink(victim.c_str(), Path().c_str()); }));
         return dir_;
       },
       [&](const std::string& p) { return "the directory " + p + " belongs to " + nobody; }},
      {"the user's link to a directory, on the way to the profile directory", true,
       [&] {
         const std::string evil = root_ + "/evil";
         fs::create_directories(evil);
         EXPECT_EQ(chown(evil.c_str(), kNobody, kNogroup), 0);
         EXPECT_TRUE(as_user([&] { return symlink(victim_dir.c_str(), (evil + "/cfg").c_str()); }));
         return evil + "/cfg/newdir";
       },
       [&](const std::string&) { return root_ + "/evil/cfg is a link that belongs to " + nobody + ", not followed"; }},
      {"the user's link in root's own directory", true,
       [&] {
         fs::create_directories(dir_);
         EXPECT_EQ(symlink(victim.c_str(), Path().c_str()), 0);
         EXPECT_EQ(lchown(Path().c_str(), kNobody, kNogroup), 0);
         return dir_;
       },
       [&](const std::string&) { return Path() + " is a link that belongs to " + nobody + ", not followed"; }},
      {"a link in a directory anyone may write", false,
       [&] {
         fs::create_directories(dir_);
         EXPECT_EQ(symlink(victim.c_str(), Path().c_str()), 0);
         EXPECT_EQ(chmod(dir_.c_str(), 0777), 0);
         return dir_;
       },
       [&](const std::string& p) { return "the directory " + p + " is writable by others"; }},
      {"a second link to a file, in a sticky directory anyone may write", false,
       [&] {
         fs::create_directories(dir_);
         EXPECT_EQ(link(victim.c_str(), Path().c_str()), 0);
         EXPECT_EQ(chmod(dir_.c_str(), 01777), 0);
         return dir_;
       },
       [&](const std::string&) { return std::string("it has other links, in a directory others may write"); }},
      {"a sticky directory anyone may write, the writer's own file", false,
       [&] {
         fs::create_directories(dir_);
         std::ofstream(Path()) << "[Pellaro]\nUseTCP=1\n";
         EXPECT_EQ(chmod(dir_.c_str(), 01777), 0);
         return dir_;
       },
       [&](const std::string&) { return std::string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.root_only && !AsRoot()) {
      std::cout << "[ SKIPPED  ] " << c.name << ": files of another user need root to make" << std::endl;
      continue;
    }
    fs::remove_all(dir_);
    fs::remove_all(root_ + "/evil");
    fs::remove_all(victim_dir);
    fs::create_directories(victim_dir);
    std::ofstream(victim) << victim_text;
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    const std::string profile = c.make();
    setenv("CLOCKWELL_PROFILE_DIR", profile.c_str(), 1);
    const std::string path = profile + "/" + kFile;
    const std::string refusal = c.refusal(profile);

    ChildRun run = InChild(false, [] {
      if (WriteOne("Host1", "a.example") != WriteOne("Host2", "b.example")) return 2;
      return WriteOne("Host3", "c.example");
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(ReadWhole(victim), victim_text) << "the file behind the link was written";
    EXPECT_TRUE(Listing(victim_dir).empty()) << "something was made behind the directory link";
    if (refusal.empty()) {
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(ReadWhole(path), "[Pellaro]\nUseTCP=1\nHost1=a.example\nHost2=b.example\nHost3=c.example\n");
    } else {
      EXPECT_EQ(run.code, 1);
      EXPECT_EQ(run.err, Refusal(path, refusal)) << "said once, with the reason";
      if (fs::is_symlink(path) || fs::exists(path)) EXPECT_EQ(Read("TimeServer"), "victim.example") << "still read";
    }
    chmod(dir_.c_str(), 0700);
    setenv("CLOCKWELL_PROFILE_DIR", dir_.c_str(), 1);
  }
}

// A file rewritten in place (it has a second link) by a writer killed at
// random moments holds only lines the writer wrote: the old text, or the new
// keys and at most a blank comment after them, never a piece of an old line.
// CLOCKWELL_KILLS sets the number of kills (bench/run-profile-loops.sh).
TEST_F(ProfileTest, KilledRewriteInPlaceLeavesNoStrayKeys) {
  const int kills = CountFromEnvironment("CLOCKWELL_KILLS", 100);
  auto value = [](int key, bool long_one) {
    return long_one ? "long-" + std::to_string(key) + std::string(static_cast<size_t>(10 + 7 * key), 'x') : "s";
  };
  const std::string head = "; hand-written\n[Pellaro]\n";
  // What a kill between the write and the cut leaves after the new keys.
  auto padding = [](const std::string& line) {
    return !line.empty() && line[0] == ';' && line.find_first_not_of(' ', 1) == std::string::npos;
  };
  Plant(head);
  ASSERT_EQ(link(Path().c_str(), (root_ + "/other.ini").c_str()), 0);
  std::random_device seed_source;
  const unsigned seed = seed_source();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int faults = 0;
  std::string example;
  for (int round = 0; round < kills && faults < 5; ++round) {
    DirectoryWatch watch(dir_);
    ASSERT_TRUE(watch.ok());
    Child writer([&](int) {
      for (int i = 0;; ++i)
        for (int key = 1; key <= 5; ++key) {
          const std::string k = "Host" + std::to_string(key);
          if (!WritePrivateProfileString(kSection, k.c_str(), value(key, i % 2 == 0).c_str(), kFile)) _exit(1);
        }
    });
    ASSERT_TRUE(writer.started());
    watch.Await(std::uniform_int_distribution<int>(1, 40)(random), std::chrono::seconds(10));
    writer.Kill();

    const std::string text = Slurp();
    std::istringstream lines(text);
    std::string line;
    bool fault = text.compare(0, head.size(), head) != 0;
    while (std::getline(lines, line)) {
      if (line == "; hand-written" || line == "[Pellaro]" || line.empty()) continue;
      if (padding(line)) continue;
      bool known = false;
      for (int key = 1; key <= 5; ++key)
        for (bool long_one : {false, true})
          known = known || line == "Host" + std::to_string(key) + "=" + value(key, long_one);
      fault = fault || !known;
    }
    if (fault) {
      ++faults;
      if (example.empty()) example = text;
    }
  }
  EXPECT_EQ(faults, 0) << "a file with lines nobody wrote:\n" << example;
  // The padding a kill left goes with the next write.
  EXPECT_TRUE(Write("Host1", "final"));
  std::istringstream after(Slurp());
  for (std::string line; std::getline(after, line);) EXPECT_FALSE(padding(line)) << Slurp();
  EXPECT_EQ(Read("Host1"), "final");
}

// Four copies saving their settings in a loop all get their turn within the
// lock's wait: no write fails with the lock held by another.
// CLOCKWELL_WRITES sets the writes of each (bench/run-profile-loops.sh).
TEST_F(ProfileTest, FourWritersInALoopAllGetTheLock) {
  const int writes = CountFromEnvironment("CLOCKWELL_WRITES", 25);
  Plant("[Pellaro]\n");
  std::vector<std::unique_ptr<Child>> writers;
  for (int w = 0; w < 4; ++w)
    writers.push_back(std::make_unique<Child>([w, writes](int) {
      alarm(300);
      int failed = 0;
      for (int i = 0; i < writes; ++i) {
        // A Setup's OK: six keys, one write each.
        for (const char* key : {"UseTCP", "UpdateSysTime", "TimeServer", "AddSeconds", "UDPRetry", "UDPTimeout"}) {
          const std::string k = std::string(key) + std::to_string(w);
          if (!WritePrivateProfileString(kSection, k.c_str(), std::to_string(i).c_str(), kFile)) ++failed;
        }
      }
      _exit(std::min(failed, 100));
    }));
  for (auto& w : writers) {
    ASSERT_TRUE(w->started());
    const int status = w->Reap();
    ASSERT_TRUE(WIFEXITED(status)) << "a writer hung or crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "writes that failed (at most 100 counted)";
  }
  for (int w = 0; w < 4; ++w) {
    const std::string k = "UDPTimeout" + std::to_string(w);
    EXPECT_EQ(ReadInt(k.c_str(), -1), writes - 1) << k;
  }
}
