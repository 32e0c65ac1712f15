// Message texts and error boxes.
#include "messages/messages.h"

#include "log/log.h"
#include "shell/shell.h"
#include "w16console.h"

// The text most recently fetched; every fetch overwrites it.
static char MessageBuffer[128];

LPSTR LoadMessageText(INT16 id) {
  if (LoadString(AppInstance, static_cast<UINT>(id), MessageBuffer, sizeof MessageBuffer) == 0)
    wsprintf(MessageBuffer, "Windows Sockets error %d", id);
  return MessageBuffer;
}

int ShowErrorBox(INT16 id) {
  char box_text[128];
  lstrcpyn(box_text, LoadMessageText(id), sizeof box_text);
  MessageBeep(MB_ICONHAND);
  return MessageBox(MainWindow, box_text, "Clockwell", MB_OK | MB_ICONHAND);
}

// Appends a line feed and `text` to the box text, cutting what does not fit.
static void AppendBoxLine(LPSTR box_text, int size, LPCSTR text) {
  int used = lstrlen(box_text);
  if (used >= size - 1) return;
  box_text[used++] = '\n';
  lstrcpyn(box_text + used, text, size - used);
}

int ReportError(INT16 message_id, INT16 error_code) {
  char box_text[128];
  ConsoleLineKind(CONSOLE_ERROR);
  HDC dc = GetDC(MainWindow);
  // The message is copied out before the error text overwrites the shared
  // buffer; "%s" prints a percent sign in it as it stands.
  lstrcpyn(box_text, LoadMessageText(message_id), sizeof box_text);
  LogPrint(dc, -1, 0, "%s", box_text);
  LPSTR error_text = LoadMessageText(error_code);
  if (error_code > 0) AppendBoxLine(box_text, sizeof box_text, error_text);
  LogPrint(dc, -1, 0, "%s", error_text);
  ReleaseDC(MainWindow, dc);
  MessageBeep(MB_ICONHAND);
  int answer = MessageBox(MainWindow, box_text, "Clockwell", MB_OK | MB_ICONHAND);
  ConsoleLineKind(CONSOLE_PROGRESS);
  return answer;
}
