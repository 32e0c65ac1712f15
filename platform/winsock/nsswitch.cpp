/*
 * Reduces a database's line in the name service switch to two facts: whether local files are asked
 * first, and whether only local sources are asked. SystemNssOrder reads the text once, has
 * ParseNssOrder work out each database on its first request, and keeps the result for the life of
 * the process. That cache has no lock, so its callers must stay on one thread.
 */
#include "winsock/nsswitch.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <vector>

#include "winsock/textfile.h"

namespace w16::sock {

namespace {

struct Source {
  std::string name;
  bool action_after = false;  // "[...]" follows it
};

}  // namespace

NssOrder ParseNssOrder(const std::string& text, const std::string& database, bool db_files) {
  NssOrder order;
  bool found = false;
  ForEachLine(text, [&](const std::vector<std::string>& words) {
    // "hosts:" or "hosts" ":" or "hosts:files", then sources and actions.
    std::string first = words[0];
    std::string rest;
    size_t colon = first.find(':');
    if (colon == std::string::npos) {
      if (words.size() < 2 || words[1][0] != ':') return false;
      rest = words[1].substr(1);
    } else {
      rest = first.substr(colon + 1);
      first.resize(colon);
    }
    if (!SameFolded(first, database)) return false;
    std::vector<Source> sources;
    // Kept outside the lambda because an action may span words: "[NOTFOUND=return" leaves it set,
    // and the next word is skipped up to its "]".
    bool in_action = false;
    auto take = [&](const std::string& word) {
      // Actions such as "[NOTFOUND=return]" may hold blanks: skip to "]".
      size_t i = 0;
      while (i < word.size()) {
        if (in_action) {
          size_t end = word.find(']', i);
          if (end == std::string::npos) return;
          in_action = false;
          i = end + 1;
        } else if (word[i] == '[') {
          in_action = true;
          if (!sources.empty()) sources.back().action_after = true;
          ++i;
        } else {
          size_t end = word.find('[', i);
          sources.push_back(Source{word.substr(i, end == std::string::npos ? std::string::npos : end - i)});
          if (end == std::string::npos) return;
          i = end;
        }
      }
    };
    if (!rest.empty()) take(rest);
    // With the colon in the first word the sources begin at word 1; with a separate ":" word,
    // whatever followed it there has been taken already, so they begin at word 2.
    for (size_t i = colon == std::string::npos ? 2 : 1; i < words.size(); ++i) take(words[i]);
    found = true;
    // Finds the first source that can answer. Without db files, "db files" moves on to "files" and
    // files_first is true; in "db [NOTFOUND=return] files" the action keeps "db" at the head, so
    // files_first is false.
    size_t head = 0;
    while (!db_files && head < sources.size() && sources[head].name == "db" && !sources[head].action_after) ++head;
    // No source is left to ask, or none was listed: both facts stay false.
    if (head == sources.size()) return true;
    order.files_first = sources[head].name == "files";
    order.local_only = true;
    for (const Source& s : sources) order.local_only = order.local_only && (s.name == "files" || s.name == "db");
    return true;
  }, database, true);  // a line without the database's name cannot be its line
  if (!found) return NssOrder{};
  return order;
}

// Where the "db" source keeps a database, on Debian and elsewhere.
bool DbFiles(const std::string& database) {
  for (const char* dir : {"/var/lib/misc/", "/var/db/"}) {
    struct stat st;
    if (::stat((dir + database + ".db").c_str(), &st) == 0) return true;
  }
  return false;
}

NssOrder SystemNssOrder(const std::string& database) {
  static const std::string text = [] {
    std::string t;
    if (!ReadTextFile("/etc/nsswitch.conf", &t)) t.clear();
    return t;
  }();
  static std::map<std::string, NssOrder> orders;
  auto it = orders.find(database);
  if (it == orders.end()) {
    // Only a switch that names "db" makes it worth looking for its files.
    bool db = text.find("db") == std::string::npos || DbFiles(database);
    it = orders.emplace(database, ParseNssOrder(text, database, db)).first;
  }
  return it->second;
}

}  // namespace w16::sock
