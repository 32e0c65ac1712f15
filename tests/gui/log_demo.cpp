// The main window holding a finished log of 30 lines, for the GUI tests
// under X. It fills the log as a query does (reset, lines printed from row 1,
// the placeholder dropped at the end, the view published), then runs the
// message loop and prints the view after every message that moved it:
//   view top=T pos=P range=MIN..MAX row0="..." row9="..."
// where rowN is the text the window shows on that row. "exit CODE" ends it.
//
// With --control FIFO it also reads commands from that named pipe, one a
// line, each handled as a posted message to a hidden window of its own (so
// they run wherever the loop dispatches, inside a tracked popup's loop too):
//   note TEXT   prints "note TEXT"
//   box         shows a box (OK and Cancel, Cancel the default, two lines of
//               text, the exclamation icon), then prints "box answer=ID"
//   icon KIND   a box with OK and the icon KIND (stop, question,
//               exclamation, information), then "box answer=ID"
//   mark        checks Setup and Exit in the Host popup and grays Exit
//   destroy     destroys the main window, which ends the loop
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "log/log.h"
#include "shell/shell.h"
#include "user/loop.h"
#include "user/window.h"
#include "w16res.h"

namespace {

constexpr int kLines = 30;

// The text drawn on each row of the client area, from the model.
std::map<int, std::string> RowsShown() {
  std::map<int, std::string> rows;
  const w16::Window* w = w16::TheWindows().Get(MainWindow);
  if (!w || LogView.lineHeight <= 0) return rows;
  for (const w16::TextRun& r : w->runs)
    if (r.y % LogView.lineHeight == 0 && !r.text.empty()) rows[r.y / LogView.lineHeight] += r.text;
  return rows;
}

struct View {
  int top, pos, min, max;
  std::map<int, std::string> rows;
  bool operator==(const View&) const = default;
};

View Current() {
  View v{LogView.topIndex, GetScrollPos(MainWindow, SB_VERT), 0, 0, RowsShown()};
  GetScrollRange(MainWindow, SB_VERT, &v.min, &v.max);
  return v;
}

void Print(const View& v) {
  std::string last = std::to_string(std::max(0, LogView.visibleRows - 1));
  auto row = [&](int n) {
    auto it = v.rows.find(n);
    return it == v.rows.end() ? std::string() : it->second;
  };
  std::printf("view top=%d pos=%d range=%d..%d row0=\"%s\" row%s=\"%s\"\n", v.top, v.pos, v.min, v.max,
              row(0).c_str(), last.c_str(), row(LogView.visibleRows - 1).c_str());
  std::fflush(stdout);
}

constexpr UINT kCommand = WM_USER + 1;

std::string g_fifo;
HWND g_control;
std::deque<std::string> g_commands;
std::string g_partial;

void RunCommand(const std::string& command) {
  if (command.rfind("note ", 0) == 0) {
    std::printf("%s\n", command.c_str());
  } else if (command == "box") {
    int answer = MessageBox(MainWindow, "The first line of the box\nand its second line", "Clockwell",
                            MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    std::printf("box answer=%d\n", answer);
  } else if (command.rfind("icon ", 0) == 0) {
    // A box with OK and one of the four icons: stop, question, exclamation, information.
    const std::string kind = command.substr(5);
    UINT icon = kind == "stop" ? MB_ICONHAND : kind == "question" ? MB_ICONQUESTION
              : kind == "exclamation" ? MB_ICONEXCLAMATION : MB_ICONASTERISK;
    int answer = MessageBox(MainWindow, "A box with an icon", "Clockwell", MB_OK | icon);
    std::printf("box answer=%d\n", answer);
  } else if (command == "mark") {
    HMENU menu = GetMenu(MainWindow);
    CheckMenuItem(menu, 2, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(menu, 3, MF_BYCOMMAND | MF_CHECKED);
    EnableMenuItem(menu, 3, MF_BYCOMMAND | MF_GRAYED);
    std::printf("marked\n");
  } else if (command == "destroy") {
    DestroyWindow(MainWindow);
  } else {
    std::printf("unknown command %s\n", command.c_str());
  }
  std::fflush(stdout);
}

LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kCommand) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (g_commands.empty()) return 0;
  std::string command = g_commands.front();
  g_commands.pop_front();
  RunCommand(command);
  return 0;
}

// Lines from the pipe become posted messages, as the network's events do.
void ReadControl(int fd) {
  char buf[256];
  ssize_t n = read(fd, buf, sizeof buf);
  for (ssize_t i = 0; i < n; ++i) {
    if (buf[i] != '\n') {
      g_partial += buf[i];
      continue;
    }
    g_commands.push_back(g_partial);
    g_partial.clear();
    PostMessage(g_control, kCommand, 0, 0);
  }
}

bool StartControl() {
  WNDCLASS wc{};
  wc.lpfnWndProc = ControlProc;
  wc.hInstance = AppInstance;
  wc.lpszClassName = "Demo.Control";
  if (!RegisterClass(&wc)) return false;
  g_control = CreateWindow("Demo.Control", "", WS_POPUP, 0, 0, 0, 0, 0, 0, AppInstance, nullptr);
  // Read and write: the pipe then never reports a hang-up when a writer
  // goes away.
  int fd = open(g_fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (!g_control || fd < 0) return false;
  w16::Loop().AddWatch(fd, POLLIN, [fd](short) { ReadControl(fd); });
  return true;
}

int DemoMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
  AppInstance = instance;
  if (!RegisterFrameClass(instance) || !CreateFrameWindow(instance, show_command)) {
    std::printf("exit no-window\n");
    return 1;
  }
  if (!g_fifo.empty() && !StartControl()) {
    std::printf("exit no-control\n");
    return 1;
  }
  LogReset();
  HDC dc = GetDC(MainWindow);
  for (int i = 1; i <= kLines; ++i) LogPrint(dc, i == 1 ? 1 : -1, 0, "Line %d of the demo log", i);
  ReleaseDC(MainWindow, dc);
  LogFinish();
  LogPublish(&LogView.firstLine, &LogView.lineCount);
  LogSetTopLine(0);
  LogUpdateScrollBar();
  RepaintFrame();

  View shown{-1, -1, -1, -1, {}};
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    // Only a painted view is what the person sees.
    const w16::Window* w = w16::TheWindows().Get(MainWindow);
    if (w && w->has_update) continue;
    View now = Current();
    if (now == shown) continue;
    shown = now;
    Print(now);
  }
  std::printf("exit %d\n", static_cast<int>(msg.wParam));
  std::fflush(stdout);
  return static_cast<int>(msg.wParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--control") == 0) g_fifo = argv[2];
  char* none[] = {argv[0], nullptr};
  return RunTask(1, none, DemoMain, ProgramResources(), ProgramResourceCount());
}
