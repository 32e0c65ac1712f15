// ReportTime: the received time converted, the clock set if asked, and the
// two report lines.
#include "timeresult/timeresult.h"

#include "log/log.h"
#include "net/net.h"
#include "net/ntp.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "w16console.h"
#include "w16crt.h"
#include "zotar.h"

using namespace w16crt;

#define TIME_TEXT_SIZE 256
#define REASON_SIZE 128

// The formatted time, or the message text when no time came.
static char TimeText[TIME_TEXT_SIZE];

static void FormatTime(time_t t) {
  tm* local = localtime(&t);
  if (strftime(TimeText, sizeof TimeText, "%a %b %d %H:%M:%S %Y %Z", local) == 0) {
    lstrcpyn(TimeText, asctime(local), sizeof TimeText);
    INT16 length = static_cast<INT16>(lstrlen(TimeText));
    if (length > 0) TimeText[length - 1] = '\0';  // the line feed
  }
}

time_t ServerCalendarTime(DWORD value) {
  if (value >= SECONDS_1900_TO_1970) return static_cast<time_t>(value - SECONDS_1900_TO_1970);
  return SECONDS_1970_TO_WRAP + static_cast<time_t>(value);
}

// A whole number of seconds in signed decimal, no leading zeros. The
// difference of two 64-bit times outgrows wsprintf's 32-bit %ld.
static void FormatSeconds(LPSTR out, time_t seconds) {
  char digits[24];
  INT16 count = 0;
  // Negative digit by digit, so the most negative number needs no special case.
  time_t rest = seconds < 0 ? seconds : -seconds;
  do {
    digits[count++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (seconds < 0) *out++ = '-';
  while (count > 0) *out++ = digits[--count];
  *out = '\0';
}

void ReportNoTime() {
  ConsoleLineKind(CONSOLE_ERROR);
  LoadString(AppInstance, IDS_NOTIME, TimeText, sizeof TimeText);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(MainWindow, TimeText, "Clockwell", MB_OK | MB_ICONEXCLAMATION);
  HDC dc = GetDC(MainWindow);
  LogPrint(dc, -1, 0, TimeText);
  ReleaseDC(MainWindow, dc);
  ConsoleLineKind(CONSOLE_PROGRESS);
}

// Sets the clock to `t`: gradually when asked to and the clock can slew
// that far, else at once. Tells whether it was slewed; false on failure.
static BOOL SetClock(const time_t* t, BOOL* slewed) {
  *slewed = FALSE;
  if (AppSettings.SlewClock) {
    int result = slewtime(t);
    if (result == 0) *slewed = TRUE;
    if (result != 1) return result == 0;
  }
  return stime(t) == 0;
}

// The same to the millisecond, for a time measured below the second.
static BOOL SetClockMs(int64_t ms, BOOL* slewed) {
  *slewed = FALSE;
  if (AppSettings.SlewClock) {
    int result = slewtime_ms(ms);
    if (result == 0) *slewed = TRUE;
    if (result != 1) return result == 0;
  }
  return stime_ms(ms) == 0;
}

// The box for a clock that could not be set: message 18 and the reason below
// it. The message stays in `message` for the log.
static void ShowSetFailure(LPSTR message, int size) {
  char box_text[TIME_TEXT_SIZE + REASON_SIZE + 1];
  LoadString(AppInstance, IDS_NOSETTIME, message, size);
  lstrcpy(box_text, message);
  lstrcat(box_text, "\n");
  INT16 used = static_cast<INT16>(lstrlen(box_text));
  lstrcpyn(box_text + used, stime_error_text(), REASON_SIZE);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(MainWindow, box_text, "Clockwell", MB_OK | MB_ICONEXCLAMATION);
}

// The report once the clock was set or left alone: a refusal's box and
// line, the time (set, slewed, or as `protocol` brought it), the difference,
// any `extra` line, and the exit code. TimeText holds the time.
static void ReportLines(BOOL clock_set, BOOL slewed, LPCSTR protocol, LPCSTR difference, LPCSTR extra) {
  char failure[TIME_TEXT_SIZE];
  BOOL failed = AppSettings.UpdateSysTime && !clock_set;
  if (failed) {
    ConsoleLineKind(CONSOLE_WARNING);
    ShowSetFailure(failure, sizeof failure);
  }

  HDC dc = GetDC(MainWindow);
  if (clock_set) {
    ConsoleLineKind(CONSOLE_RESULT);
    LogPrint(dc, -1, 0, slewed ? "System time being slewed to %s" : "System time set to %s", TimeText);
  } else {
    if (failed) LogPrint(dc, -1, 0, "%s", failure);
    ConsoleLineKind(CONSOLE_RESULT);
    LogPrint(dc, -1, 0, "Time from host using %s = %s", protocol, TimeText);
  }
  LogPrint(dc, -1, 0, "The difference is %s seconds", difference);
  if (extra) LogPrint(dc, -1, 0, "%s", extra);
  ReleaseDC(MainWindow, dc);
  ConsoleLineKind(CONSOLE_PROGRESS);
  // The time came and is reported; a clock setting that was refused tells
  // a script so with an exit code of its own. The window always ends with 0.
  ExitCode = failed && CommandLineMode ? 3 : 0;
}

void ReportTime(DWORD value) {
  tzset();
  time_t t = ServerCalendarTime(value) + CorrectionSeconds;
  BOOL clock_set = FALSE;
  BOOL slewed = FALSE;
  if (AppSettings.UpdateSysTime) clock_set = SetClock(&t, &slewed);
  // A clock left as it was is reported against the server's own time.
  if (!clock_set) t -= CorrectionSeconds;
  time_t now = time(nullptr);
  FormatTime(t);
  char difference[24];
  FormatSeconds(difference, now - t);
  ReportLines(clock_set, slewed, AppSettings.UseTCP ? "TCP/IP" : "UDP/IP", difference, nullptr);
}

static int64_t FloorSeconds(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

// Milliseconds to whole seconds, halves away from zero.
static time_t RoundSeconds(int64_t ms) { return ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000); }

// Seconds with three decimals, signed when `sign` ("+1.250", "-0.004").
// The times measured lie within two eras, so -ms cannot overflow.
static void SecondsText(int64_t ms, BOOL sign, LPSTR out) {
  int64_t magnitude = ms < 0 ? -ms : ms;
  if (ms < 0) *out++ = '-';
  else if (sign) *out++ = '+';
  FormatSeconds(out, magnitude / 1000);
  wsprintf(out + lstrlen(out), ".%03d", static_cast<int>(magnitude % 1000));
}

// Up to four letters at stratum 1 (to the first NUL, unprintable bytes as
// '?'), a dotted address above.
static void ReferenceText(const NTPRESULT* r, LPSTR out) {
  if (r->stratum == 1) {
    int n = 0;
    while (n < 4 && r->refid[n] != 0) {
      out[n] = (r->refid[n] >= 0x20 && r->refid[n] < 0x7F) ? static_cast<char>(r->refid[n]) : '?';
      ++n;
    }
    out[n] = '\0';
    return;
  }
  wsprintf(out, "%d.%d.%d.%d", r->refid[0], r->refid[1], r->refid[2], r->refid[3]);
}

void ReportNtpTime(const NTPRESULT* result) {
  if (!result) {
    ReportNoTime();
    return;
  }

  tzset();
  // The server's time now: the offset was measured a moment ago and holds.
  int64_t server = time_ms() + result->offsetMs;
  int64_t t = server + static_cast<int64_t>(CorrectionSeconds) * 1000;
  BOOL clock_set = FALSE;
  BOOL slewed = FALSE;
  if (AppSettings.UpdateSysTime) clock_set = SetClockMs(t, &slewed);
  if (!clock_set) t = server;
  int64_t now = time_ms();
  FormatTime(FloorSeconds(t));
  char difference[24];
  FormatSeconds(difference, RoundSeconds(now - t));

  char offset[24];
  char delay[24];
  char reference[16];
  SecondsText(result->offsetMs, TRUE, offset);
  SecondsText(result->delayMs, FALSE, delay);
  ReferenceText(result, reference);
  char line[TIME_TEXT_SIZE];
  wsprintf(line, "NTP offset %s s, delay %s s, stratum %d, reference %s", static_cast<LPCSTR>(offset),
           static_cast<LPCSTR>(delay), static_cast<int>(result->stratum), static_cast<LPCSTR>(reference));
  ReportLines(clock_set, slewed, "NTP", difference, line);
}
