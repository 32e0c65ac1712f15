/*
 * Carries one asynchronous host or service lookup from request to reply, and holds the text
 * helpers the fuzz targets check it with. FreshPlatform has to run before LookUp, since it makes
 * the window that gets the reply and writes the file to search. LookUp starts the request and
 * pumps messages until ReplyProc has put the reply in the globals, so one lookup runs at a time.
 * The remaining functions bound-check pointers found in a reply and split, pick, compare and print
 * words.
 */
#include "fuzz/lookup.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "fuzz/targets.h"
#include "w16api.h"
#include "w16headless.h"
#include "w16sock.h"
#include "w16test.h"

namespace fuzz {
namespace {

constexpr UINT WM_REPLY = WM_USER + 7;

HWND g_window = 0;
bool g_replied = false;
LPARAM g_reply = 0;
HANDLE g_task = 0;

LRESULT ReplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_REPLY) {
    FUZZ_CHECK(!g_replied, "a second reply");
    // LookUp stores the handle before it pumps the loop, so a reply dispatched there is compared
    // with the current request.
    FUZZ_CHECK(wParam == g_task, "the reply names another task");
    g_replied = true;
    g_reply = lParam;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::string FilePath(bool host) { return ScratchDir() + (host ? "/hosts" : "/services"); }

}  // namespace

void FreshPlatform(bool host, const std::string& file_text) {
  w16test::ResetPlatform();
  w16headless::Headless();
  w16test::UseSimulatedClock(kClockStart);
  WNDCLASS wc{};
  wc.lpfnWndProc = ReplyProc;
  wc.lpszClassName = "FuzzLookup";
  FUZZ_CHECK(RegisterClass(&wc) != 0, "RegisterClass");
  g_window = CreateWindow("FuzzLookup", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  FUZZ_CHECK(g_window != 0, "CreateWindow");
  WSADATA data;
  FUZZ_CHECK(WSAStartup(0x0101, &data) == 0, "WSAStartup");
  std::string path = FilePath(host);
  // The temporary stream closes at the end of this statement, so the whole text is in the file
  // before a lookup opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file_text;
  // Both always point at files of our own: nothing asks the system's
  // services database, and hosts go to the system's resolver only from
  // inside this process's own network namespace.
  setenv("CLOCKWELL_SERVICES", FilePath(false).c_str(), 1);
  setenv("CLOCKWELL_HOSTS", FilePath(true).c_str(), 1);
}

LookupReply LookUp(bool host, const char* name, const char* proto, char* buf, int buflen) {
  LookupReply r;
  FUZZ_CHECK(!host || NetworkIsolated(), "a host lookup outside a network namespace of our own");
  g_replied = false;
  g_task = host ? WSAAsyncGetHostByName(g_window, WM_REPLY, name, buf, buflen)
                : WSAAsyncGetServByName(g_window, WM_REPLY, name, proto, buf, buflen);
  if (g_task == 0) {
    r.start_error = WSAGetLastError();
    return r;
  }
  r.started = true;
  MSG m;
  while (!g_replied && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
  FUZZ_CHECK(g_replied, "the loop ended before the reply");
  r.length = LOWORD(g_reply);
  r.error = HIWORD(g_reply);
  return r;
}

bool StringWithin(const char* base, size_t length, const char* p, std::string* out) {
  // A length of 0 lets p equal the end of the buffer; memchr then searches no bytes and the string
  // is refused.
  if (!Within(base, length, p, 0)) return false;
  const void* nul = std::memchr(p, '\0', length - static_cast<size_t>(p - base));
  if (!nul) return false;
  out->assign(p, static_cast<const char*>(nul));
  return true;
}

bool StringsWithin(const char* base, size_t length, char** list, std::vector<std::string>* out) {
  out->clear();
  const char* at = reinterpret_cast<const char*>(list);
  for (;;) {
    if (!Within(base, length, at, sizeof(char*))) return false;
    char* item;
    // Copied rather than dereferenced, because the caller's buffer, and so the array in it, may be
    // unaligned.
    std::memcpy(&item, at, sizeof item);
    if (!item) return true;
    std::string s;
    if (!StringWithin(base, length, item, &s)) return false;
    out->push_back(s);
    at += sizeof(char*);
  }
}

std::string ChooseName(const std::string& typed, const std::vector<std::vector<std::string>>& lines,
                       uint8_t choice) {
  if (choice >= 0xC0 || lines.empty()) return typed;
  const auto& w = lines[choice % lines.size()];
  // FileWords drops lines without words, so the modulus is never zero. With 3 lines, choice 23
  // takes line index 2; if that has 2 words, 23 / 7 = 3 gives word index 1.
  return UpToNul(w[(choice / 7) % w.size()]);
}

std::vector<std::vector<std::string>> FileWords(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Measured before the '#' is cut, so a long comment also drops its line.
    if (line.size() > 1024) continue;
    line = line.substr(0, line.find('#'));
    std::vector<std::string> words;
    std::string word;
    // The added blank ends the last word, which would otherwise be lost.
    for (char c : line + " ") {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (!words.empty()) lines.push_back(words);
  }
  return lines;
}

std::string Show(const std::string& word) {
  std::string out = "\"";
  // Unsigned, so that byte 0xE9 prints as \xe9 and not sign-extended.
  for (unsigned char c : word) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out + "\"";
}

std::string Show(const std::vector<std::string>& words) {
  std::string out = "[";
  for (size_t i = 0; i < words.size(); ++i) out += (i ? " " : "") + Show(words[i]);
  return out + "]";
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only A to Z are folded, whatever the locale; bytes from 0x80 up must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace fuzz
