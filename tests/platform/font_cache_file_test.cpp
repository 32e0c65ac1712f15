// The FLTK display's font cache file: its stamps notice a changed font
// configuration (a file edited, replaced, added or removed), its text comes
// back as written and nothing else parses, and it is written privately and
// whole, where the user's cache is.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "display/font_cache_file.h"

namespace {

using w16::FontCacheData;
namespace fs = std::filesystem;

class FontCacheFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/fontcache-test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Put(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // A cache of the configuration as it is now: a file, its directory, a
  // font, and a user's file that is not there.
  FontCacheData Sample() {
    fs::create_directories(dir_ + "/conf.d");
    FontCacheData d;
    d.key = "fontconfig 21401;LANG=C.UTF-8;screen 1024x768";
    for (std::string p : {Put("conf.d/10-hinting.conf", "<fontconfig/>"), dir_ + "/conf.d",
                          Put("Sans.ttf", "not a font"), dir_ + "/user.conf"})
      d.stamps.push_back(w16::StampOf(p));
    d.matches = {{"sans:slant=0:weight=100:pixelsize=12", "DejaVu Sans:file=/x/DejaVuSans.ttf:charset=20-7e"}};
    d.metrics = {{"0 12", "15 12 3 3 7 22"}};
    return d;
  }
  std::string dir_;
};

TEST_F(FontCacheFile, StampsNoticeEveryChangeOfTheConfiguration) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> change;
  };
  const Case cases[] = {
      {"a file edited in place, same size",
       [](const std::string& d) {
         std::ofstream(d + "/conf.d/10-hinting.conf") << "<fontconfig >";
         timespec t[2] = {{1000, 0}, {1000, 0}};
         utimensat(AT_FDCWD, (d + "/conf.d/10-hinting.conf").c_str(), t, 0);
       }},
      {"a file added to a directory", [](const std::string& d) { std::ofstream(d + "/conf.d/99-new.conf") << "x"; }},
      {"a file removed", [](const std::string& d) { unlink((d + "/conf.d/10-hinting.conf").c_str()); }},
      {"a missing file created", [](const std::string& d) { std::ofstream(d + "/user.conf") << "<fontconfig/>"; }},
      {"the font replaced by a copy with its times",
       [](const std::string& d) {
         struct stat st;
         stat((d + "/Sans.ttf").c_str(), &st);
         std::ofstream(d + "/Sans.new") << "not a font";
         timespec t[2] = {st.st_atim, st.st_mtim};
         utimensat(AT_FDCWD, (d + "/Sans.new").c_str(), t, 0);
         rename((d + "/Sans.new").c_str(), (d + "/Sans.ttf").c_str());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    FontCacheData d = Sample();
    EXPECT_TRUE(w16::StampsCurrent(d));
    c.change(dir_);
    EXPECT_FALSE(w16::StampsCurrent(d));
  }
}

TEST_F(FontCacheFile, ComesBackAsWrittenAndNothingElseParses) {
  FontCacheData d = Sample();
  std::string text = w16::SerializeFontCache(d);
  FontCacheData back;
  ASSERT_TRUE(w16::ParseFontCache(text, &back));
  EXPECT_EQ(back, d);

  // Cut anywhere, a line changed, an unknown line, another version.
  for (size_t cut : {size_t{0}, size_t{10}, text.size() / 2, text.size() - 4, text.size() - 1})
    EXPECT_FALSE(w16::ParseFontCache(text.substr(0, cut), &back)) << "cut at " << cut;
  std::string bad = text;
  bad.replace(bad.find("stamp\t1\t"), 8, "stamp\tx\t");
  EXPECT_FALSE(w16::ParseFontCache(bad, &back));
  EXPECT_FALSE(w16::ParseFontCache(text + "match\tsans\tx\n", &back));
  bad = text;
  bad.insert(bad.find("end\n"), "surprise\n");
  EXPECT_FALSE(w16::ParseFontCache(bad, &back));
  bad = text;
  bad.replace(bad.find(" 1\n"), 3, " 2\n");
  EXPECT_FALSE(w16::ParseFontCache(bad, &back));

  // What the format cannot hold is not written at all.
  d.stamps[0].path += "\nmatch\tsans\tevil";
  EXPECT_EQ(w16::SerializeFontCache(d), "");
}

TEST_F(FontCacheFile, LivesInTheUsersCacheWrittenPrivatelyAndWhole) {
  const char* old_xdg = getenv("XDG_CACHE_HOME");
  const char* old_home = getenv("HOME");
  std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";
  setenv("XDG_CACHE_HOME", (dir_ + "/xdg").c_str(), 1);
  EXPECT_EQ(w16::FontCachePath(), dir_ + "/xdg/clockwell/fonts");
  setenv("XDG_CACHE_HOME", "relative/cache", 1);
  setenv("HOME", dir_.c_str(), 1);
  EXPECT_EQ(w16::FontCachePath(), dir_ + "/.cache/clockwell/fonts");
  unsetenv("XDG_CACHE_HOME");
  setenv("HOME", "", 1);
  EXPECT_EQ(w16::FontCachePath(), "");
  if (old_xdg) setenv("XDG_CACHE_HOME", saved_xdg.c_str(), 1);
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
  else unsetenv("HOME");

  std::string path = dir_ + "/xdg/clockwell/fonts";
  ASSERT_TRUE(w16::WriteFontCache(path, "first\n"));
  ASSERT_TRUE(w16::WriteFontCache(path, "second\n"));
  std::string text;
  ASSERT_TRUE(w16::ReadFontCache(path, &text));
  EXPECT_EQ(text, "second\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir_ + "/xdg/clockwell").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((dir_ + "/xdg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Only the file: no temporary one left beside it.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_ + "/xdg/clockwell")) entries += e.path().filename() == "fonts" ? 1 : 100;
  EXPECT_EQ(entries, 1);

  // Not a plain file, or a link: not read.
  EXPECT_FALSE(w16::ReadFontCache(dir_, &text));
  ASSERT_EQ(symlink(path.c_str(), (dir_ + "/link").c_str()), 0);
  EXPECT_FALSE(w16::ReadFontCache(dir_ + "/link", &text));
  // A directory where the cache's would go: nothing written.
  Put("blocked", "a file");
  EXPECT_FALSE(w16::WriteFontCache(dir_ + "/blocked/clockwell/fonts", "x\n"));
}

}  // namespace
