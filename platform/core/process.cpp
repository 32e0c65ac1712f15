#include "core/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>

namespace w16 {
namespace {

// Readable once a stop signal came; an eventfd costs less to make than a pipe.
int g_stop_fd = -1;
// Set by the first stop signal: a second one, while the first still waits or
// after the close it asked for did not end the program, ends it at once.
volatile sig_atomic_t g_stop_asked = 0;

// Only what is safe in a handler: one write that never blocks.
void OnStopSignal(int signo) {
  const int saved = errno;
  if (g_stop_asked) {
    // Blocked while the handler runs: the default action comes on return.
    signal(signo, SIG_DFL);
    raise(signo);
  } else {
    g_stop_asked = 1;
    const uint64_t one = 1;
    ssize_t ignored = write(g_stop_fd, &one, sizeof one);
    (void)ignored;
  }
  errno = saved;
}

void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, since the ones below are open.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

void PrepareProcess() {
  OpenMissingStandardDescriptors();
  // Output nobody reads any more is lost output, not the end of the query.
  signal(SIGPIPE, SIG_IGN);
  if (g_stop_fd >= 0 || (g_stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    // A signal ignored by whoever started the program (nohup) stays ignored.
    struct sigaction old {};
    if (sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signo, &sa, nullptr);
  }
}

int StopSignalDescriptor() { return g_stop_fd; }

bool TakeStopSignal() {
  if (g_stop_fd < 0) return false;
  uint64_t count = 0;
  return read(g_stop_fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

}  // namespace w16
