// NTP over the query's UDP socket: one 48-byte client request per send of
// the UDP schedule, the checks a reply must pass, and the offset and delay
// from the four timestamps. The socket, its events and its re-sends are the
// UDP exchange's own.
#include "net/ntp.h"

#include "log/log.h"
#include "messages/messages.h"
#include "net/net.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "w16crt.h"
#include "zotar.h"

using namespace w16crt;

// Seconds from 1900 (the first era's start) to 1970.
#define NTP_TO_UNIX 2208988800LL
#define ERA_SECONDS 4294967296LL

NTPRESULT NtpResult;
BOOL NtpReceived;

// The latest request: its transmit timestamp as sent, and T1.
static BYTE SentStamp[8];
static int64_t SentMs;
static BOOL StrayLogged;

// A reply is read into room for more than a reply needs: its extension
// fields and authenticator are ignored.
#define NTP_READ_SIZE 1024

static int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void NtpStamp(int64_t ms, BYTE out[8]) {
  int64_t seconds = FloorDiv(ms, 1000);
  int64_t rest = ms - seconds * 1000;
  uint32_t field = static_cast<uint32_t>(static_cast<uint64_t>(seconds + NTP_TO_UNIX) & 0xFFFFFFFFu);
  // Rounded up, so that reading it back rounds to the same millisecond.
  uint32_t fraction = static_cast<uint32_t>(((static_cast<uint64_t>(rest) << 32) + 999) / 1000);
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<BYTE>(field >> (24 - 8 * i));
    out[4 + i] = static_cast<BYTE>(fraction >> (24 - 8 * i));
  }
}

int64_t NtpStampMs(const BYTE in[8]) {
  uint32_t field = 0;
  uint32_t fraction = 0;
  for (int i = 0; i < 4; ++i) {
    field = (field << 8) | in[i];
    fraction = (fraction << 8) | in[4 + i];
  }
  int64_t seconds = static_cast<int64_t>(field) - NTP_TO_UNIX;
  if ((field & 0x80000000u) == 0) seconds += ERA_SECONDS;
  int64_t ms = static_cast<int64_t>((static_cast<uint64_t>(fraction) * 1000 + 0x80000000u) >> 32);
  return seconds * 1000 + ms;
}

static BOOL AllZero(const BYTE* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] != 0) return FALSE;
  return TRUE;
}

INT16 NtpCheckReply(const BYTE* reply, int count, const BYTE sent[8], NTPREPLY* out) {
  BYTE* raw = reinterpret_cast<BYTE*>(out);
  for (unsigned i = 0; i < sizeof *out; ++i) raw[i] = 0;
  out->length = count;
  if (count < NTP_PACKET_SIZE) return NTP_SHORT;
  out->leap = static_cast<BYTE>(reply[0] >> 6);
  out->version = static_cast<BYTE>((reply[0] >> 3) & 7);
  out->mode = static_cast<BYTE>(reply[0] & 7);
  out->stratum = reply[1];
  for (int i = 0; i < 4; ++i) out->refid[i] = reply[12 + i];
  if (out->mode != 4) return NTP_MODE;
  if (out->version < 1 || out->version > 4) return NTP_VERSION;
  // Before anything the reply claims is believed, it must answer our latest
  // request: a stray or forged one (a Kiss-o'-Death too) is dropped.
  for (int i = 0; i < 8; ++i)
    if (reply[24 + i] != sent[i]) return NTP_STRAY;
  if (out->stratum == 0) return NTP_KISS;
  if (AllZero(reply + 40, 8)) return NTP_ZEROTIME;
  if (out->stratum > 15) return NTP_STRATUM;
  if (out->leap == 3) return NTP_UNSYNCED;
  out->receiveMs = NtpStampMs(reply + 32);
  out->transmitMs = NtpStampMs(reply + 40);
  return NTP_SOUND;
}

void NtpMeasure(int64_t t1, int64_t t2, int64_t t3, int64_t t4, int64_t* offset, int64_t* delay) {
  *offset = FloorDiv((t2 - t1) + (t3 - t4) + 1, 2);
  *delay = (t4 - t1) - (t3 - t2);
}

void NtpReset() {
  NtpReceived = FALSE;
  StrayLogged = FALSE;
  SentMs = 0;
  for (int i = 0; i < 8; ++i) SentStamp[i] = 0;
}

BOOL NtpSendRequest(SOCKET s) {
  BYTE request[NTP_PACKET_SIZE];
  for (int i = 0; i < NTP_PACKET_SIZE; ++i) request[i] = 0;
  request[0] = (0 << 6) | (4 << 3) | 3;  // no leap warning, version 4, client
  SentMs = time_ms();
  NtpStamp(SentMs, SentStamp);
  for (int i = 0; i < 8; ++i) request[40 + i] = SentStamp[i];
  return send(s, reinterpret_cast<const char*>(request), NTP_PACKET_SIZE, 0) == NTP_PACKET_SIZE;
}

// The four letters of a code, each unprintable byte shown as '?'.
static void CodeText(const BYTE code[4], LPSTR out) {
  for (int i = 0; i < 4; ++i) out[i] = (code[i] >= 0x20 && code[i] < 0x7F) ? static_cast<char>(code[i]) : '?';
  out[4] = '\0';
}

static BOOL SameCode(const BYTE code[4], LPCSTR name) {
  for (int i = 0; i < 4; ++i)
    if (code[i] != static_cast<BYTE>(name[i])) return FALSE;
  return TRUE;
}

// The reply's fault in the log and in a box.
static void ReportUnsound(INT16 verdict, const NTPREPLY* r) {
  char text[160];
  char code[5];
  UINT icon = MB_ICONHAND;
  switch (verdict) {
    case NTP_SHORT:
      wsprintf(text, LoadMessageText(IDS_NTPSHORT), r->length);
      break;
    case NTP_MODE:
      wsprintf(text, LoadMessageText(IDS_NTPMODE), r->mode);
      break;
    case NTP_VERSION:
      wsprintf(text, LoadMessageText(IDS_NTPVERSION), r->version);
      break;
    case NTP_KISS:
      CodeText(r->refid, code);
      icon = MB_ICONEXCLAMATION;
      if (SameCode(r->refid, "DENY") || SameCode(r->refid, "RSTR") || SameCode(r->refid, "RATE"))
        wsprintf(text, LoadMessageText(IDS_NTPREFUSED), static_cast<LPCSTR>(code));
      else
        wsprintf(text, LoadMessageText(IDS_NTPKISS), static_cast<LPCSTR>(code));
      break;
    case NTP_ZEROTIME:
      lstrcpyn(text, LoadMessageText(IDS_NTPNOTIME), sizeof text);
      break;
    case NTP_STRATUM:
      wsprintf(text, LoadMessageText(IDS_NTPSTRATUM), r->stratum);
      break;
    default:
      lstrcpyn(text, LoadMessageText(IDS_NTPUNSYNCED), sizeof text);
      break;
  }
  LogQueryLine("%s", text);
  MessageBeep(icon);
  MessageBox(MainWindow, text, "Clockwell", MB_OK | icon);
}

// FD_READ on the NTP socket: one datagram. recv lets the next FD_READ come.
LRESULT OnNtpRead(HWND) {
  BYTE reply[NTP_READ_SIZE];
  int count = recv(TimeSocket, reinterpret_cast<char*>(reply), sizeof reply, 0);
  int64_t t4 = time_ms();
  if (count == SOCKET_ERROR) {
    int error = WSAGetLastError();
    // Nothing there after all, or a datagram far longer than any reply.
    if (error == WSAEWOULDBLOCK || error == WSAEMSGSIZE) return 0;
    // A refusal of the request (ICMP) lets the host's next address try.
    if (QueryState == QS_UDPWAIT && NextAddressAfter(static_cast<INT16>(error))) return 0;
    QueryState = QS_FAILED;
    StopQueryTimer();
    CloseTimeSocket(TimeSocket);
    ReportError(IDS_NORECV, static_cast<INT16>(error));
    FinishQuery();
    return 0;
  }
  // A late duplicate of the reply already taken.
  if (QueryState != QS_UDPWAIT) return 0;

  NTPREPLY r;
  INT16 verdict = NtpCheckReply(reply, count, SentStamp, &r);
  if (verdict == NTP_STRAY) {
    if (!StrayLogged) LogQueryLine("%s", LoadMessageText(IDS_NTPSTRAY));
    StrayLogged = TRUE;
    return 0;
  }
  if (verdict != NTP_SOUND) {
    QueryState = QS_FAILED;
    StopQueryTimer();
    CloseTimeSocket(TimeSocket);
    ReportUnsound(verdict, &r);
    FinishQuery();
    return 0;
  }
  QueryState = QS_RECEIVED;
  StopQueryTimer();
  NtpMeasure(SentMs, r.receiveMs, r.transmitMs, t4, &NtpResult.offsetMs, &NtpResult.delayMs);
  NtpResult.stratum = r.stratum;
  for (int i = 0; i < 4; ++i) NtpResult.refid[i] = r.refid[i];
  NtpReceived = TRUE;
  PostMessage(NetWindow, WM_NET_DATA, TimeSocket, FD_CLOSE);
  return 0;
}
