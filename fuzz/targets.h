// The fuzz targets' bodies, one per parser that reads bytes from outside.
// Each takes any bytes, checks the parser's properties on them and reports
// a broken property through Broken(). The libFuzzer entry (entry.cpp) and
// the replay of saved inputs in the regular tests (replay_test.cpp) both
// call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

void Profile(const uint8_t* data, size_t size);
void Services(const uint8_t* data, size_t size);
void Hosts(const uint8_t* data, size_t size);
void Addresses(const uint8_t* data, size_t size);  // every address, both families
void InetAddr(const uint8_t* data, size_t size);
void Tz(const uint8_t* data, size_t size);
void Wsprintf(const uint8_t* data, size_t size);
void Reply(const uint8_t* data, size_t size);
void Replies(const uint8_t* data, size_t size);  // two queries, one after the other
void NtpReply(const uint8_t* data, size_t size);

// A property does not hold. By default prints `what` and aborts, which
// libFuzzer reports and saves the input for; the replay test throws instead.
[[noreturn]] void Broken(const std::string& what);
using BrokenHandler = void (*)(const std::string& what);
void SetBrokenHandler(BrokenHandler handler);  // must not return

#define FUZZ_CHECK(cond, what)                                                             \
  do {                                                                                     \
    if (!(cond)) ::fuzz::Broken(std::string(__FILE__ ":") + std::to_string(__LINE__) +   \
                                ": " #cond ": " + (what));                                 \
  } while (0)

// What every process running a target does first: the simulated clock, and
// the capability to set the real one dropped. With `network` the process
// also moves into a network namespace of its own (with only a loopback
// interface), so nothing a lookup or a connection does can leave the machine.
// False, with the reason, when that isolation cannot be had.
bool Isolate(bool network, std::string* why);
bool NetworkIsolated();

// A scratch directory of this process, removed at exit.
const std::string& ScratchDir();

// The calendar start of the simulated clock in every target.
constexpr int64_t kClockStart = 1700000000;

// Reads the input as a sequence of fields.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  uint8_t Byte() {
    if (!left_) return 0;
    --left_;
    return *p_++;
  }
  uint32_t Uint32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }
  // Up to the next `stop` byte (consumed, not returned) or the end.
  std::string Until(char stop) {
    std::string s;
    while (left_) {
      char c = static_cast<char>(Byte());
      if (c == stop) break;
      s += c;
    }
    return s;
  }
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(p_), left_);
    p_ += left_;
    left_ = 0;
    return s;
  }
  size_t left() const { return left_; }

 private:
  const uint8_t* p_;
  size_t left_;
};

// A C string made of `s` up to its first NUL byte.
inline std::string UpToNul(const std::string& s) { return s.substr(0, s.find('\0')); }

}  // namespace fuzz
