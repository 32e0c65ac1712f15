// The log store: characters assembled into lines, kept as a chain of movable
// local blocks. Every block is locked only for one access, so the local heap
// stays free to move it between accesses.
#include "log/log.h"

static_assert(sizeof(LogLine) == 6, "a LogLine is three 16-bit words");

#define LOG_BLOCK_FLAGS (LMEM_MOVEABLE | LMEM_ZEROINIT)

LOGSTORE LogStore;

static const char TabSpaces[] = "        ";

BOOL LogReset() {
  LogStore.pendingLength = 0;
  LogStore.lineCount = 0;
  LogStore.head = LocalAlloc(LOG_BLOCK_FLAGS, sizeof(LogLine));
  LogStore.tail = LogStore.head;
  return LogStore.head != 0;
}

void LogAppendText(LPCSTR text, INT16 count) {
  for (INT16 i = 0; i < count; ++i) {
    if (text[i] == '\t')
      LogAppendText(TabSpaces, sizeof TabSpaces - 1);
    else
      LogAppendChar(text[i]);
  }
}

void LogAppendChar(char c) {
  if (LogStore.pendingLength >= LOG_PENDING_SIZE) {
    // A full line is committed by whatever comes next. A line end is used up
    // by that commit; any other character opens the next line.
    LogCommitLine();
    if (c == '\n' || c == '\r') return;
    if (LogStore.pendingLength >= LOG_PENDING_SIZE) return;  // still no room
  } else if (c == '\n') {
    LogCommitLine();
    return;
  } else if (c == '\r') {
    return;
  }
  LogStore.pending[LogStore.pendingLength++] = c;
}

// A store whose placeholder could not be allocated has no chain to link to:
// it tries once more, and without a placeholder the line is dropped.
static BOOL HaveChain() {
  if (LogStore.head != 0) return TRUE;
  LogStore.head = LocalAlloc(LOG_BLOCK_FLAGS, sizeof(LogLine));
  LogStore.tail = LogStore.head;
  return LogStore.head != 0;
}

// Gives the line the pending characters in a text block of its own; a block
// that cannot be had leaves the line empty.
static void StoreText(LogLine* line) {
  line->text = 0;
  line->length = 0;
  if (LogStore.pendingLength <= 0) return;
  HLOCAL text = LocalAlloc(LOG_BLOCK_FLAGS, static_cast<UINT>(LogStore.pendingLength + 1));
  if (text == 0) return;
  LPSTR chars = static_cast<LPSTR>(LocalLock(text));
  if (chars == nullptr) {
    LocalFree(text);
    return;
  }
  lstrcpyn(chars, LogStore.pending, LogStore.pendingLength + 1);
  LocalUnlock(text);
  line->text = text;
  line->length = LogStore.pendingLength;
}

void LogCommitLine() {
  if (!HaveChain()) {
    LogStore.pendingLength = 0;
    return;
  }
  HLOCAL handle = LocalAlloc(LOG_BLOCK_FLAGS, sizeof(LogLine));
  if (handle == 0) return;
  LogLine* line = static_cast<LogLine*>(LocalLock(handle));
  if (line == nullptr) {
    LocalFree(handle);
    return;
  }
  line->next = 0;
  StoreText(line);

  LogLine* last = static_cast<LogLine*>(LocalLock(LogStore.tail));
  if (last == nullptr) {
    // Not linked: the line stays pending for the next line end.
    HLOCAL text = line->text;
    LocalUnlock(handle);
    if (text != 0) LocalFree(text);
    LocalFree(handle);
    return;
  }
  last->next = handle;
  LocalUnlock(LogStore.tail);
  LogStore.tail = handle;

  LocalUnlock(handle);
  LogStore.pendingLength = 0;
  ++LogStore.lineCount;
}

HLOCAL LogFinish() {
  if (LogStore.pendingLength > 0) LogCommitLine();
  if (LogStore.head == 0) return 0;
  LogLine* placeholder = static_cast<LogLine*>(LocalLock(LogStore.head));
  if (placeholder == nullptr) return LogStore.head;  // kept: shown as an empty first row
  HLOCAL next = placeholder->next;
  LocalUnlock(LogStore.head);
  LogFreeLine(LogStore.head);
  LogStore.head = next;
  if (next == 0) LogStore.tail = 0;  // it named the placeholder just freed
  return LogStore.head;
}

void LogPublish(HLOCAL* first_line, INT16* line_count) {
  *first_line = LogStore.head;
  *line_count = LogStore.lineCount;
}

void LogFreeLines(HLOCAL line) {
  while (line != 0) {
    LogLine* p = static_cast<LogLine*>(LocalLock(line));
    if (p == nullptr) return;  // the rest of the chain cannot be reached
    HLOCAL next = p->next;
    LocalUnlock(line);
    LogFreeLine(line);
    line = next;
  }
}

void LogFreeLine(HLOCAL line) {
  if (line == 0) return;
  LogLine* p = static_cast<LogLine*>(LocalLock(line));
  if (p == nullptr) return;
  if (p->text != 0) LocalFree(p->text);
  LocalUnlock(line);
  LocalFree(line);
}
