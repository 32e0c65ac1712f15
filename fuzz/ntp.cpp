// The NTP reply checks: any bytes as a reply to a request with any transmit
// timestamp, against a model of the rules written out field by field. A
// reply is sound only when every rule holds, and then its timestamps read
// by the era rule; the verdict of an unsound one is the first rule it
// breaks; a stray is exactly a reply whose originate is not ours. The
// timestamps and the four-timestamp arithmetic are checked on the side.
#include <cstring>
#include <string>

#include "fuzz/targets.h"
#include "net/ntp.h"

namespace fuzz {

namespace {

uint32_t Field(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// Milliseconds since 1970 of a timestamp: the first era while the top bit
// of the seconds is set, the second (from 2036-02-07 06:28:16) while clear.
int64_t ModelMs(const uint8_t* p) {
  uint32_t seconds = Field(p);
  uint64_t fraction = Field(p + 4);
  int64_t unix_seconds = seconds >= 0x80000000u ? static_cast<int64_t>(seconds) - 2208988800LL
                                                : static_cast<int64_t>(seconds) + 2085978496LL;
  int64_t ms = static_cast<int64_t>((fraction * 1000 + (1ull << 31)) >> 32);
  return unix_seconds * 1000 + ms;
}

int Model(const uint8_t* r, size_t n, const uint8_t sent[8]) {
  if (n < 48) return NTP_SHORT;
  int leap = r[0] >> 6, version = (r[0] >> 3) & 7, mode = r[0] & 7, stratum = r[1];
  if (mode != 4) return NTP_MODE;
  if (version == 0 || version > 4) return NTP_VERSION;
  if (std::memcmp(r + 24, sent, 8) != 0) return NTP_STRAY;
  if (stratum == 0) return NTP_KISS;
  static const uint8_t zero[8] = {};
  if (std::memcmp(r + 40, zero, 8) == 0) return NTP_ZEROTIME;
  if (stratum >= 16) return NTP_STRATUM;
  if (leap == 3) return NTP_UNSYNCED;
  return NTP_SOUND;
}

}  // namespace

void NtpReply(const uint8_t* data, size_t size) {
  Input in(data, size);
  uint8_t sent[8];
  for (uint8_t& b : sent) b = in.Byte();
  uint8_t how = in.Byte();
  std::string rest = in.Rest();
  if (rest.size() > 1024) rest.resize(1024);
  std::basic_string<uint8_t> reply(rest.begin(), rest.end());
  // Most inputs answer our request, so the rules after the originate are
  // reached without the fuzzer having to find eight bytes.
  if ((how & 1) && reply.size() >= 32) std::memcpy(&reply[24], sent, 8);

  NTPREPLY out;
  INT16 verdict = NtpCheckReply(reply.data(), static_cast<int>(reply.size()), sent, &out);
  int model = Model(reply.data(), reply.size(), sent);
  FUZZ_CHECK(verdict == model, "verdict " + std::to_string(verdict) + ", the rules say " + std::to_string(model));
  FUZZ_CHECK(out.length == static_cast<int>(reply.size()), "the length read");
  if (verdict == NTP_SOUND) {
    FUZZ_CHECK(out.receiveMs == ModelMs(&reply[32]), "the receive timestamp by the era rule");
    FUZZ_CHECK(out.transmitMs == ModelMs(&reply[40]), "the transmit timestamp by the era rule");
    FUZZ_CHECK(out.stratum >= 1 && out.stratum <= 15 && out.leap != 3 && out.mode == 4, "a sound reply's fields");
  }

  // A request's timestamp for any millisecond of the two eras reads back
  // as that millisecond, and carries the seconds the model gives it.
  int64_t ms = static_cast<int64_t>(Field(sent)) * 1000 + (Field(sent + 4) % 1000);
  ms = ms % (4233462144000LL + 61505152000LL) - 61505152000LL;
  BYTE stamp[8];
  NtpStamp(ms, stamp);
  FUZZ_CHECK(NtpStampMs(stamp) == ms, "the timestamp of " + std::to_string(ms) + " reads back");
  FUZZ_CHECK(ModelMs(stamp) == ms, "the timestamp of " + std::to_string(ms) + " by the model");

  // The arithmetic: the delay exactly, the offset to the nearest millisecond.
  if (verdict == NTP_SOUND) {
    int64_t t1 = ms, t4 = ms + (Field(sent + 4) >> 20);
    int64_t offset = 0, delay = 0;
    NtpMeasure(t1, out.receiveMs, out.transmitMs, t4, &offset, &delay);
    int64_t twice = (out.receiveMs - t1) + (out.transmitMs - t4);
    FUZZ_CHECK(delay == (t4 - t1) - (out.transmitMs - out.receiveMs), "the delay");
    FUZZ_CHECK(2 * offset - twice >= 0 && 2 * offset - twice <= 1, "the offset");
  }
}

}  // namespace fuzz
