#include "display/fltk/font_cache.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/font_cache_file.h"
#include "display/font_preload.h"
#include "display/fltk/startup.h"

// The module is linked with --wrap=XftFontMatch: the toolkit's font matches
// land in __wrap_XftFontMatch below.
extern "C" FcPattern* __real_XftFontMatch(::Display*, int, const FcPattern*, FcResult*);

namespace w16::fltk {
namespace {

// A request answered this run: its match, or, when the answer came from
// the file, a copy of the request to check it by once the configuration
// has loaded.
struct Seen {
  std::string request;
  std::string match;
  FcPattern* pending = nullptr;
};

struct State {
  bool loaded = false;
  bool valid = false;  // the file's key and stamps hold
  std::string path;
  std::string text;  // the file as read
  FontCacheData file;
  std::vector<Seen> seen;
  std::vector<std::pair<std::string, std::string>> metrics;
  bool after_paint = false;
};

State& TheState() {
  static State s;
  return s;
}

// A string of a C string that may be null (as the empty string), without
// the run time's check for null that the module does not link.
std::string Str(const void* p) {
  const char* c = static_cast<const char*>(p);
  return c ? std::string(c, strlen(c)) : std::string();
}

std::string Text(FcChar8* s) {
  std::string out = Str(s);
  free(s);
  return out;
}

// What the font library's opening of a match reads of it. Sizes in points
// and the resolution are left out: they print rounded, and with the pixel
// size there they are not read.
std::string MatchText(FcPattern* match) {
  static FcObjectSet* kept = FcObjectSetBuild(
      FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_PIXEL_SIZE, FC_FILE, FC_INDEX, FC_ANTIALIAS,
      FC_HINTING, FC_HINT_STYLE, FC_AUTOHINT, FC_VERTICAL_LAYOUT, FC_GLOBAL_ADVANCE, FC_EMBOLDEN,
      FC_EMBEDDED_BITMAP, FC_RGBA, FC_LCD_FILTER, FC_SPACING, FC_MINSPACE, FC_CHARWIDTH, FC_MATRIX, FC_ASPECT,
      FC_SCALE, FC_OUTLINE, FC_SCALABLE, FC_COLOR, FC_FONTFORMAT, FC_CHARSET, XFT_RENDER, XFT_MAX_GLYPH_MEMORY, static_cast<char*>(nullptr));
  if (!match || !kept) return std::string();
  FcPattern* part = FcPatternFilter(match, kept);
  if (!part) return std::string();
  std::string text = Text(FcNameUnparse(part));
  FcPatternDestroy(part);
  return text;
}

// What the matches depend on besides the files: the library, the
// environment the configuration is found and read by, and the display's
// font defaults (its resources and its resolution).
std::string Key(::Display* d, int screen) {
  std::string k = "fontconfig " + std::to_string(FcGetVersion()) + " xft " + std::to_string(XftGetVersion()) + ";";
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME",
                           "XDG_DATA_HOME", "XDG_CACHE_HOME", "LANG", "LC_ALL", "LC_CTYPE", "FC_LANG"}) {
    const char* v = getenv(name);
    k += Str(name) + "=" + Str(v) + ";";
  }
  k += "screen " + std::to_string(DisplayWidth(d, screen)) + "x" + std::to_string(DisplayHeight(d, screen)) + " " +
       std::to_string(DisplayWidthMM(d, screen)) + "x" + std::to_string(DisplayHeightMM(d, screen)) + " mm;";
  if (const char* res = XResourceManagerString(d)) {
    std::string all = Str(res);
    size_t at = 0;
    while (at < all.size()) {
      size_t nl = all.find('\n', at);
      std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      if (line.compare(0, 4, "Xft.") == 0) k += line + ";";
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
  }
  for (char& c : k)
    if (c == '\t' || c == '\n') c = ' ';
  return k;
}

// The program read the file and checked its stamps before it loaded the
// module (font_preload.h); what is left is the display's part of the key.
void Load(::Display* d, int screen) {
  State& s = TheState();
  if (s.loaded || !d) return;
  s.loaded = true;
  s.path = FontCachePath();
  const FontCacheData* found = PreloadedFontCache();
  if (!found) return;
  s.file = *found;
  s.text = SerializeFontCache(s.file);
  s.valid = s.file.key == Key(d, screen);
}

const std::string* FileMatch(const std::string& request) {
  State& s = TheState();
  if (!s.valid) return nullptr;
  for (const auto& [r, m] : s.file.matches)
    if (r == request) return &m;
  return nullptr;
}

std::string FaceKey(Face f) { return std::to_string(f.font) + " " + std::to_string(f.size); }

FcPattern* MatchFont(::Display* d, int screen, const FcPattern* pattern, FcResult* result) {
  State& s = TheState();
  Load(d, screen);
  std::string request = Text(FcNameUnparse(const_cast<FcPattern*>(pattern)));
  bool known = false;
  for (const Seen& e : s.seen) known = known || e.request == request;
  if (const std::string* m = request.empty() ? nullptr : FileMatch(request)) {
    if (FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(m->c_str()))) {
      if (!known) s.seen.push_back(Seen{request, std::string(), FcPatternDuplicate(pattern)});
      *result = FcResultMatch;
      return p;
    }
  }
  // Matching for real wants the whole configuration.
  FontsReady();
  FcPattern* match = __real_XftFontMatch(d, screen, pattern, result);
  if (match && !known && !request.empty()) s.seen.push_back(Seen{request, MatchText(match), nullptr});
  return match;
}

// Adds the stamps of the paths in LIST, and of their directories when
// PARENTS.
void AddStamps(FcStrList* list, bool parents, std::vector<std::string>* paths) {
  if (!list) return;
  while (FcChar8* p = FcStrListNext(list)) {
    std::string path = Str(p);
    paths->push_back(path);
    if (parents && path.rfind('/') != std::string::npos && path.rfind('/') > 0)
      paths->push_back(path.substr(0, path.rfind('/')));
  }
  FcStrListDone(list);
}

void Save(void*) {
  State& s = TheState();
  // The configuration loads now if it has not yet.
  FontsReady();
  if (!fl_display || s.path.empty()) return;
  FontCacheData out;
  out.key = Key(fl_display, fl_screen);
  bool changed = false;
  for (Seen& e : s.seen) {
    if (e.pending) {
      FcResult r;
      FcPattern* real = __real_XftFontMatch(fl_display, fl_screen, e.pending, &r);
      e.match = MatchText(real);
      if (real) FcPatternDestroy(real);
      FcPatternDestroy(e.pending);
      e.pending = nullptr;
      const std::string* was = FileMatch(e.request);
      changed = changed || !was || *was != e.match;
    }
    if (!e.match.empty()) out.matches.emplace_back(e.request, e.match);
  }
  // What the file knew and this run did not ask for holds as long as its
  // stamps do, and so do its metrics unless a match moved.
  if (s.valid) {
    for (const auto& m : s.file.matches) {
      bool asked = false;
      for (const Seen& e : s.seen) asked = asked || e.request == m.first;
      if (!asked) out.matches.push_back(m);
    }
  }
  if (!changed) {
    if (s.valid) out.metrics = s.file.metrics;
    for (const auto& m : s.metrics) {
      bool had = false;
      for (const auto& o : out.metrics) had = had || o.first == m.first;
      if (!had) out.metrics.push_back(m);
    }
  }
  // The configuration's files and the directories they were found in, the
  // font and cache directories, where a user's configuration would be, and
  // the fonts matched.
  std::vector<std::string> paths;
  AddStamps(FcConfigGetConfigFiles(nullptr), true, &paths);
  AddStamps(FcConfigGetFontDirs(nullptr), false, &paths);
  AddStamps(FcConfigGetCacheDirs(nullptr), false, &paths);
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  std::string config = xdg && xdg[0] == '/' ? Str(xdg) : home && home[0] == '/' ? Str(home) + "/.config" : "";
  if (!config.empty()) {
    paths.push_back(config + "/fontconfig");
    paths.push_back(config + "/fontconfig/fonts.conf");
    paths.push_back(config + "/fontconfig/conf.d");
  }
  if (home && home[0] == '/') {
    paths.push_back(Str(home) + "/.fonts.conf");
    paths.push_back(Str(home) + "/.fonts.conf.d");
  }
  for (const auto& m : out.matches) {
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(m.second.c_str()));
    FcChar8* file = nullptr;
    if (p && FcPatternGetString(p, FC_FILE, 0, &file) == FcResultMatch && file)
      paths.push_back(Str(file));
    if (p) FcPatternDestroy(p);
  }
  for (const std::string& p : paths) {
    bool had = false;
    for (const PathStamp& o : out.stamps) had = had || o.path == p;
    if (!had) out.stamps.push_back(StampOf(p));
  }
  std::string text = SerializeFontCache(out);
  if (text.empty() || text == s.text) return;
  if (WriteFontCache(s.path, text)) s.text = text;
}

}  // namespace

bool FontCacheAnswers() {
  Load(fl_display, fl_screen);
  const State& s = TheState();
  return s.valid && !s.file.matches.empty();
}

bool CachedMetrics(Face face, TEXTMETRIC* tm) {
  State& s = TheState();
  Load(fl_display, fl_screen);
  if (!s.valid) return false;
  std::string key = FaceKey(face);
  for (const auto& [k, v] : s.file.metrics) {
    if (k != key) continue;
    int h = 0, a = 0, d = 0, lead = 0, ave = 0, max = 0;
    char extra = 0;
    if (std::sscanf(v.c_str(), "%d %d %d %d %d %d%c", &h, &a, &d, &lead, &ave, &max, &extra) != 6) return false;
    *tm = TEXTMETRIC{};
    tm->tmHeight = static_cast<INT16>(h);
    tm->tmAscent = static_cast<INT16>(a);
    tm->tmDescent = static_cast<INT16>(d);
    tm->tmInternalLeading = static_cast<INT16>(lead);
    tm->tmAveCharWidth = static_cast<INT16>(ave);
    tm->tmMaxCharWidth = static_cast<INT16>(max);
    return true;
  }
  return false;
}

void RememberMetrics(Face face, const TEXTMETRIC& tm) {
  std::string v = std::to_string(tm.tmHeight) + " " + std::to_string(tm.tmAscent) + " " +
                  std::to_string(tm.tmDescent) + " " + std::to_string(tm.tmInternalLeading) + " " +
                  std::to_string(tm.tmAveCharWidth) + " " + std::to_string(tm.tmMaxCharWidth);
  TheState().metrics.emplace_back(FaceKey(face), v);
}

void FontCacheAfterPaint() {
  State& s = TheState();
  if (s.after_paint) return;
  s.after_paint = true;
  // From the loop, once the paint has gone to the server.
  Fl::add_timeout(0.0, Save, nullptr);
}

}  // namespace w16::fltk

extern "C" FcPattern* __wrap_XftFontMatch(::Display* d, int screen, const FcPattern* pattern, FcResult* result) {
  return w16::fltk::MatchFont(d, screen, pattern, result);
}
