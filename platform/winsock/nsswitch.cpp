#include "winsock/nsswitch.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <vector>

#include "winsock/textfile.h"

namespace w16::sock {

NssOrder ParseNssOrder(const std::string& text, const std::string& database) {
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
    if (first.size() != database.size() || ::strncasecmp(first.c_str(), database.c_str(), first.size()) != 0)
      return false;
    std::vector<std::string> sources;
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
          ++i;
        } else {
          size_t end = word.find('[', i);
          sources.push_back(word.substr(i, end == std::string::npos ? std::string::npos : end - i));
          if (end == std::string::npos) return;
          i = end;
        }
      }
    };
    if (!rest.empty()) take(rest);
    for (size_t i = colon == std::string::npos ? 2 : 1; i < words.size(); ++i) take(words[i]);
    found = true;
    if (sources.empty()) return true;
    order.files_first = sources[0] == "files";
    order.local_only = true;
    for (const std::string& s : sources) order.local_only = order.local_only && (s == "files" || s == "db");
    return true;
  });
  if (!found) return NssOrder{};
  return order;
}

NssOrder SystemNssOrder(const std::string& database) {
  static const std::string text = [] {
    std::string t;
    if (!ReadTextFile("/etc/nsswitch.conf", &t)) t.clear();
    return t;
  }();
  static std::map<std::string, NssOrder> orders;
  auto it = orders.find(database);
  if (it == orders.end()) it = orders.emplace(database, ParseNssOrder(text, database)).first;
  return it->second;
}

}  // namespace w16::sock
