/*
 * Puts the program's globals and the simulated platform back to a starting state and runs WinMain
 * inside the test process. SetUp restarts both, then makes a temporary profile directory and names
 * it in an environment variable. The settings helpers work on the file in that directory, so a
 * test can write it before a run and read it afterwards. TearDown resets everything again and
 * deletes the directory.
 */
#include "harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kernel/resources.h"
#include "log/log.h"
#include "net/net.h"
#include "settings/dialogs.h"
#include "settings/settings.h"
#include "shell/history.h"
#include "shell/options.h"
#include "shell/shell.h"

namespace harness {

// A global left out of this list would carry its value into the next run in the same process.
void ResetProgramState() {
  AppInstance = 0;
  MainWindow = 0;
  MainMenu = 0;
  CurrentCursor = 0;
  CommandLineMode = 0;
  QueryBusy = 0;
  ExitCode = 0;
  AppSettings = APPSETTINGS{"", "", DEFAULT_USE_TCP, 0, DEFAULT_UDP_TIMEOUT, DEFAULT_UDP_RETRY, 0, 0, 0, 0};
  LogView = LOGVIEW{};
  LogStore = LOGSTORE{};
  for (auto& entry : HostHistory) entry[0] = '\0';
  HelpPath[0] = '\0';
  NetWindow = 0;
  QueryState = QS_SERVICE;
  TimeSocket = INVALID_SOCKET;
  LookupTask = 0;
  TimerSeconds = 0;
  WatchdogSeconds = 0;
  CorrectionSeconds = 0;
  TimeValue = 0;
  TimeReceived = FALSE;
  ServicePort = 0;
  QueryHost[0] = '\0';
  RetryIndex = UdpWait = WaitLeft = 0;
  RunOptions = RUNOPTIONS{};
}

void ProgramTest::Restart() {
  w16test::ResetPlatform();
  ResetProgramState();
  w16headless::Headless();
  w16test::UseSimulatedClock(1700000000);
  w16::InstallResources(ProgramResources(), ProgramResourceCount());
}

void ProgramTest::SetUp() {
  Restart();
  char tmpl[] = "/tmp/clockwell-test-XXXXXX";
  // mkdtemp overwrites the X's in place, so the template has to be a writable array.
  char* dir = mkdtemp(tmpl);
  ASSERT_NE(dir, nullptr);
  profile_dir_ = dir;
  setenv("CLOCKWELL_PROFILE_DIR", dir, 1);
}

void ProgramTest::TearDown() {
  w16test::ResetPlatform();
  ResetProgramState();
  std::error_code ec;
  // With an error code passed in, a failed removal does not throw out of the teardown.
  std::filesystem::remove_all(profile_dir_, ec);
  unsetenv("CLOCKWELL_PROFILE_DIR");
}

int ProgramTest::Run(const std::string& command_line) {
  std::string line = command_line;
  return WinMain(w16::kTaskInstance, 0, line.data(), SW_SHOWNORMAL);
}

std::string ProgramTest::ReadSettings() const {
  std::ifstream in(profile_dir_ + "/VESKORN.INI");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ProgramTest::WriteSettings(const std::string& text) const {
  std::ofstream out(profile_dir_ + "/VESKORN.INI");
  out << text;
}

}  // namespace harness
