// ReportTime: the received time converted, the clock set if asked, and the
// two report lines.
#include "timeresult/timeresult.h"

#include "log/log.h"
#include "net/net.h"
#include "settings/settings.h"
#include "shell/shell.h"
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
  LoadString(AppInstance, IDS_NOTIME, TimeText, sizeof TimeText);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(MainWindow, TimeText, "Clockwell", MB_OK | MB_ICONEXCLAMATION);
  HDC dc = GetDC(MainWindow);
  LogPrint(dc, -1, 0, TimeText);
  ReleaseDC(MainWindow, dc);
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

void ReportTime(DWORD value) {
  tzset();
  time_t t = ServerCalendarTime(value) + CorrectionSeconds;
  BOOL clock_set = FALSE;
  if (AppSettings.UpdateSysTime) clock_set = stime(&t) == 0;
  // A clock left as it was is reported against the server's own time.
  if (!clock_set) t -= CorrectionSeconds;
  time_t now = time(nullptr);
  FormatTime(t);
  char difference[24];
  FormatSeconds(difference, now - t);

  char failure[TIME_TEXT_SIZE];
  BOOL failed = AppSettings.UpdateSysTime && !clock_set;
  if (failed) ShowSetFailure(failure, sizeof failure);

  HDC dc = GetDC(MainWindow);
  if (clock_set) {
    LogPrint(dc, -1, 0, "System time set to %s", TimeText);
  } else {
    if (failed) LogPrint(dc, -1, 0, "%s", failure);
    LogPrint(dc, -1, 0, "Time from host using %s/IP = %s", AppSettings.UseTCP ? "TCP" : "UDP", TimeText);
  }
  LogPrint(dc, -1, 0, "The difference is %s seconds", difference);
  ReleaseDC(MainWindow, dc);
  // The time came and is reported; a refused clock setting has its own box
  // and line, and does not make the query a failure.
  ExitCode = 0;
}
