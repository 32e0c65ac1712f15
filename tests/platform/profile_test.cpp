// Private profile files: reading, the integer rule, writes that keep the rest
// of a hand-edited file, where the files live, junk files, and writes that
// survive the writer being killed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
    std::error_code ignored;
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

}  // namespace
