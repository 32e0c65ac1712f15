// The private profile file: any text read through the public calls, then a
// write or a deletion and the text read again. Properties:
// - every section and key listed reads back, within any buffer size, cut
//   and terminated, its number the low 16 bits of its decimal digits;
// - a value the format can hold (no line break, no blanks around it, not
//   wrapped in quotes) written under a name it can hold reads back as
//   written, under any case of the names;
// - a write or deletion leaves every other key's value as it was.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz/targets.h"
#include "w16api.h"

namespace fuzz {
namespace {

// What a read gives for a key it does not find; any value a file holds
// could equal one default, not both.
const char kMissing[] = "\x7f(missing)";
const char kAbsent[] = "\x7f(absent)";

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && Blank(s[a])) ++a;
  while (b > a && Blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::string UpToBreak(const std::string& s) { return s.substr(0, s.find_first_of("\r\n")); }

std::string SwapCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

std::vector<std::string> List(const char* section, const char* file) {
  std::vector<char> buf(65536);
  int n = GetPrivateProfileString(section, nullptr, "", buf.data(), static_cast<int>(buf.size()), file);
  FUZZ_CHECK(n >= 0 && static_cast<size_t>(n) + 1 < buf.size() && buf[static_cast<size_t>(n)] == '\0',
             "a list not ended by two NULs");
  std::vector<std::string> names;
  for (const char* p = buf.data(); p < buf.data() + n; p += std::strlen(p) + 1) names.push_back(p);
  return names;
}

// The value, or nothing for a key that is not there; with `sizes` also
// checked in every buffer size up to one past its length.
std::optional<std::string> Read(const std::string& section, const std::string& key, const char* file,
                                bool sizes = false) {
  std::vector<char> buf(8192);
  int n = GetPrivateProfileString(section.c_str(), key.c_str(), kMissing, buf.data(), static_cast<int>(buf.size()),
                                  file);
  FUZZ_CHECK(n >= 0 && static_cast<size_t>(n) < buf.size() && std::strlen(buf.data()) == static_cast<size_t>(n),
             "the count is not the length read");
  std::string value(buf.data(), static_cast<size_t>(n));
  if (value == kMissing) {
    GetPrivateProfileString(section.c_str(), key.c_str(), kAbsent, buf.data(), static_cast<int>(buf.size()), file);
    if (std::string(buf.data()) == kAbsent) return std::nullopt;
  }
  if (sizes) {
    for (int size = 1; size <= n + 1 && size <= 64; ++size) {
      std::unique_ptr<char[]> small(new char[static_cast<size_t>(size)]);  // exactly: ASan sees an overrun
      int m = GetPrivateProfileString(section.c_str(), key.c_str(), kMissing, small.get(), size, file);
      FUZZ_CHECK(m == std::min(n, size - 1) && value.compare(0, static_cast<size_t>(m), small.get()) == 0 &&
                     small[static_cast<size_t>(m)] == '\0',
                 "a value cut to a buffer of " + std::to_string(size));
    }
  }
  return value;
}

UINT Int16Of(const std::string& v) {
  size_t i = 0;
  while (i < v.size() && Blank(v[i])) ++i;
  bool negative = i < v.size() && v[i] == '-';
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  uint32_t n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10 + static_cast<uint32_t>(v[i] - '0');
  if (negative) n = 0u - n;
  return n & 0xFFFF;
}

using Snapshot = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

// Every key of every section, each checked as it is read.
Snapshot ReadAll(const char* file, bool deep) {
  Snapshot all;
  for (const std::string& section : List(nullptr, file)) {
    for (const std::string& key : List(section.c_str(), file)) {
      if (deep) FUZZ_CHECK(key == Trim(key) && !key.empty(), "key name \"" + key + "\"");
      std::optional<std::string> value = Read(section, key, file, deep);
      if (deep) FUZZ_CHECK(value, "listed key " + section + "/" + key + " does not read");
      FUZZ_CHECK(!value || value->find('\r') == std::string::npos, "a value holding a CR");
      if (deep) {
        FUZZ_CHECK(GetPrivateProfileInt(section.c_str(), key.c_str(), 12345, file) == Int16Of(*value),
                   "number of \"" + *value + "\"");
        FUZZ_CHECK(Read(SwapCase(section), SwapCase(key), file) == value, "names in another case");
      }
      all.emplace(std::make_pair(section, key), value);
    }
  }
  return all;
}

// Names as a write takes them: up to a line break, without blanks around,
// compared without regard to ASCII case.
bool SameName(const std::string& a, const std::string& b) {
  std::string x = Trim(UpToBreak(a)), y = Trim(UpToBreak(b));
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    char p = x[i] >= 'A' && x[i] <= 'Z' ? static_cast<char>(x[i] + 32) : x[i];
    char q = y[i] >= 'A' && y[i] <= 'Z' ? static_cast<char>(y[i] + 32) : y[i];
    if (p != q) return false;
  }
  return true;
}

bool Holdable(const std::string& section, const std::string& key, const std::string& value) {
  std::string s = Trim(UpToBreak(section)), k = Trim(UpToBreak(key));
  if (s.empty() || s.find(']') != std::string::npos) return false;
  if (k.empty() || k.find('=') != std::string::npos || k[0] == ';' || k[0] == '[') return false;
  if (value.find_first_of("\r\n") != std::string::npos || value != Trim(value)) return false;
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) return false;
  return s == section && k == key;
}

}  // namespace

void Profile(const uint8_t* data, size_t size) {
  static unsigned long run = 0;
  Input in(data, size);
  uint8_t action = in.Byte();
  uint8_t pick = in.Byte();
  std::string section = in.Until('\0');
  std::string key = in.Until('\0');
  std::string value = in.Until('\0');
  std::string text = in.Rest();

  // A new name each run: whatever a reader keeps of a file it read before
  // cannot stand in for this one.
  std::string name = "F" + std::to_string(++run) + ".INI";
  std::string path = ScratchDir() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  const char* file = name.c_str();
  // Names cut at a NUL byte do not name what the file holds.
  bool plain = text.find('\0') == std::string::npos;

  Snapshot before = ReadAll(file, plain);
  if (plain && !before.empty() && pick < 0xC0) {
    // Most runs change what the file already holds.
    auto it = before.begin();
    std::advance(it, pick % before.size());
    section = it->first.first;
    if (pick & 1) key = it->first.second;
  }

  BOOL ok;
  int kind = action % 4;
  if (kind == 0) ok = WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, file);
  else if (kind == 1) ok = WritePrivateProfileString(section.c_str(), nullptr, nullptr, file);
  else ok = WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file);

  Snapshot after = ReadAll(file, false);
  if (kind >= 2 && Holdable(section, key, value)) {
    FUZZ_CHECK(ok, "write of a value the format holds refused");
    FUZZ_CHECK(Read(section, key, file) == value, "written value does not read back");
    FUZZ_CHECK(Read(SwapCase(section), SwapCase(key), file) == value, "written value under other case");
  }
  if (ok && kind == 0 && Holdable(section, key, "")) FUZZ_CHECK(!Read(section, key, file), "deleted key");
  if (ok && kind == 1 && Holdable(section, "k", "")) FUZZ_CHECK(List(section.c_str(), file).empty(), "deleted section");
  if (plain) {
    for (const auto& [names, old] : before) {
      bool touched = ok && SameName(names.first, section) && (kind == 1 || SameName(names.second, key));
      if (touched) continue;
      auto found = after.find(names);
      FUZZ_CHECK(found != after.end() && found->second == old,
                 "key " + names.first + "/" + names.second + " changed by a write elsewhere");
    }
  }
  unlink(path.c_str());
}

}  // namespace fuzz
