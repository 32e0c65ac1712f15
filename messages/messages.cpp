// Message texts and error boxes.
#include "messages/messages.h"

#include "shell/shell.h"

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
