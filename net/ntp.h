// NTP (the SNTP client side) over the query's UDP socket: the request, the
// checks of a reply, and the offset and delay from the four timestamps.
#pragma once

#include <cstdint>

#include "w16api.h"
#include "w16sock.h"

// The well-known port, for a services database without an "ntp" entry.
#define NTP_PORT 123
#define NTP_PACKET_SIZE 48

// What a reply is worth.
#define NTP_SOUND 0
#define NTP_STRAY 1      // answers no request of ours: dropped, the wait goes on
#define NTP_SHORT 2      // under 48 bytes
#define NTP_MODE 3       // not a server's reply (mode 4)
#define NTP_VERSION 4    // version 0 or above 4
#define NTP_KISS 5       // stratum 0: a Kiss-o'-Death, its code in refid
#define NTP_ZEROTIME 6   // transmit timestamp 0
#define NTP_STRATUM 7    // stratum 16 or above
#define NTP_UNSYNCED 8   // leap indicator 3

// The fields of a reply, as far as its checks got.
struct NTPREPLY {
  int length;
  BYTE leap;
  BYTE version;
  BYTE mode;
  BYTE stratum;
  BYTE refid[4];
  int64_t receiveMs;   // T2, milliseconds since 1970
  int64_t transmitMs;  // T3
};

// A sound reply's measurement.
struct NTPRESULT {
  int64_t offsetMs;  // what the clock is behind the server's
  int64_t delayMs;   // the round trip less the server's time
  BYTE stratum;
  BYTE refid[4];
};

extern NTPRESULT NtpResult;
extern BOOL NtpReceived;

// Timestamps: 32 bits of seconds since 1900 and 32 of fraction; a seconds
// field with its top bit clear counts from 2036-02-07 on.
void NtpStamp(int64_t ms, BYTE out[8]);
int64_t NtpStampMs(const BYTE in[8]);

// Checks `count` bytes of a reply to the request that carried `sent` as its
// transmit timestamp; fills `out` as far as it read.
INT16 NtpCheckReply(const BYTE* reply, int count, const BYTE sent[8], NTPREPLY* out);
// Offset and delay from the four timestamps, rounded to the millisecond.
void NtpMeasure(int64_t t1, int64_t t2, int64_t t3, int64_t t4, int64_t* offset, int64_t* delay);

// The engine's side.
void NtpReset();
BOOL NtpSendRequest(SOCKET s);
LRESULT OnNtpRead(HWND hwnd);
