// The asynchronous lookups as the program makes them: a window, a request
// and the reply message, taken from the platform's loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct LookupReply {
  bool started = false;
  int start_error = 0;  // WSAGetLastError when not started
  uint16_t length = 0;
  uint16_t error = 0;
};

// A fresh platform with a window and sockets started; the next lookup's
// services or hosts file is `file_text`.
void FreshPlatform(bool host, const std::string& file_text);
// `proto` null asks for any protocol. Runs the loop until the reply comes.
LookupReply LookUp(bool host, const char* name, const char* proto, char* buf, int buflen);

// Whether [p, p + n) lies within [base, base + length).
inline bool Within(const char* base, size_t length, const char* p, size_t n) {
  return p >= base && n <= length && static_cast<size_t>(p - base) <= length - n;
}
// The string at `p`, checked to end within the buffer; false otherwise.
bool StringWithin(const char* base, size_t length, const char* p, std::string* out);
// A null-ended pointer array within the buffer, whose strings are within it.
bool StringsWithin(const char* base, size_t length, char** list, std::vector<std::string>* out);

// The blank-separated words of each line of a services or hosts file, as
// they are defined: a line up to its LF, no longer than 1024 bytes, without
// what follows a '#'.
std::vector<std::vector<std::string>> FileWords(const std::string& text);

// The name a lookup asks for: the typed one, or (for most choices) one of
// the file's own words, so that most lookups find something.
std::string ChooseName(const std::string& typed, const std::vector<std::vector<std::string>>& lines,
                       uint8_t choice);

// Words shown in quotes, their bytes escaped, for a report.
std::string Show(const std::vector<std::string>& words);
std::string Show(const std::string& word);

// The case of ASCII letters aside.
bool SameName(const std::string& a, const std::string& b);

}  // namespace fuzz
