// ReportTime: the received time converted, the clock set if asked, and the
// two report lines.
#include "timeresult/timeresult.h"

#include "log/log.h"
#include "net/net.h"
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

// value - 2,208,988,800 + correction, modulo 2^32, read as signed.
static time_t CalendarTime(DWORD value, LONG correction) {
  return static_cast<time_t>(value - SECONDS_1900_TO_1970 + static_cast<DWORD>(correction));
}

// 32-bit difference read as signed.
static LONG Difference(time_t now, time_t t) {
  return static_cast<LONG>(static_cast<DWORD>(now) - static_cast<DWORD>(t));
}

static void ReportNoTime() {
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
  if (value == 0) {
    ReportNoTime();
    return;
  }

  tzset();
  time_t t = CalendarTime(value, CorrectionSeconds);
  BOOL clock_set = FALSE;
  BOOL slewed = FALSE;
  if (AppSettings.UpdateSysTime) clock_set = SetClock(&t, &slewed);
  // A clock left as it was is reported against the server's own time.
  if (!clock_set) t = static_cast<time_t>(static_cast<DWORD>(t) - static_cast<DWORD>(CorrectionSeconds));
  time_t now = time(nullptr);
  FormatTime(t);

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
    LogPrint(dc, -1, 0, "Time from host using %s/IP = %s", AppSettings.UseTCP ? "TCP" : "UDP", TimeText);
  }
  LogPrint(dc, -1, 0, "The difference is %0ld seconds", Difference(now, t));
  ReleaseDC(MainWindow, dc);
  ConsoleLineKind(CONSOLE_PROGRESS);
  // The time came and is reported; a clock setting that was refused tells
  // a script so with an exit code of its own. The window always ends with 0.
  ExitCode = failed && CommandLineMode ? 3 : 0;
}
