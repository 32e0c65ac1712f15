#include "display/terminal/console.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "w16api.h"
#include "w16console.h"
#include "w16test.h"

namespace w16 {
namespace {

struct ConsoleState {
  int kind = CONSOLE_PROGRESS;
  bool quiet = false;
};

ConsoleState& TheConsole() {
  static ConsoleState state;
  static const ResetWithPlatform reset([] { TheConsole() = ConsoleState{}; });
  return state;
}

// Whether standard error is the journal's stream: systemd names it in
// JOURNAL_STREAM as "device:inode".
bool StderrIsJournal() {
  const char* named = std::getenv("JOURNAL_STREAM");
  if (!named || !*named) return false;
  unsigned long long dev = 0, ino = 0;
  char extra = 0;
  if (std::sscanf(named, "%llu:%llu%c", &dev, &ino, &extra) != 2) return false;
  struct stat st {};
  if (fstat(2, &st) != 0) return false;
  return static_cast<unsigned long long>(st.st_dev) == dev && static_cast<unsigned long long>(st.st_ino) == ino;
}

// A whole line and its end on `f`, as printf("%s%s\n") wrote it, without
// the printf engine.
void PutLine(std::FILE* f, const char* prefix, const std::string& line) {
  std::fputs(prefix, f);
  std::fputs(line.c_str(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

}  // namespace

int ConsoleKind() { return TheConsole().kind; }

void ConsoleLine(const std::string& line, int kind) {
  if (kind == CONSOLE_WARNING || kind == CONSOLE_ERROR) {
    // The journal reads a leading "<N>" as the line's priority.
    const char* prefix = !StderrIsJournal() ? "" : kind == CONSOLE_ERROR ? "<3>" : "<4>";
    PutLine(stderr, prefix, line);
    return;
  }
  if (kind == CONSOLE_PROGRESS && TheConsole().quiet) return;
  PutLine(stdout, "", line);
}

int BoxKind(unsigned style) {
  int kind = TheConsole().kind;
  if (kind == CONSOLE_WARNING || kind == CONSOLE_ERROR) return kind;
  return (style & MB_ICONMASK) == MB_ICONHAND ? CONSOLE_ERROR : CONSOLE_WARNING;
}

}  // namespace w16

void ConsoleLineKind(int kind) { w16::TheConsole().kind = kind; }

void ConsoleQuiet(BOOL quiet) { w16::TheConsole().quiet = quiet != 0; }

void ConsoleWrite(int stream, LPCSTR text) {
  std::FILE* f = stream == CONSOLE_ERR ? stderr : stdout;
  std::fputs(text, f);
  std::fflush(f);
}
