// The process set-up: each case runs in a child of its own, since the
// descriptors and signal dispositions it changes are the whole process's.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "core/process.h"

namespace {

// The child's status: its exit code, or 128 + the signal that ended it.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool IsDevNull(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
}

// Descriptors 0, 1 and 2 that are closed get /dev/null before anything can
// take their numbers; open ones are left as they are.
TEST(ProcessTest, ClosedStandardDescriptorsGetDevNull) {
  struct Case {
    const char* name;
    bool closed[3];
  };
  const Case cases[] = {
      {"standard output", {false, true, false}},
      {"all three", {true, true, true}},
      {"input and error", {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int code = InChild([&c] {
      // An open one is kept: a pipe stands in place of it to tell apart.
      int keep[2];
      if (pipe(keep) != 0) return 10;
      for (int fd = 0; fd <= 2; ++fd) {
        if (c.closed[fd]) close(fd);
        else if (dup2(keep[fd == 0 ? 0 : 1], fd) != fd) return 11;
      }
      w16::PrepareProcess();
      for (int fd = 0; fd <= 2; ++fd) {
        if (c.closed[fd] && !IsDevNull(fd)) return 20 + fd;
        struct stat st;
        if (!c.closed[fd] && (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))) return 30 + fd;
      }
      int next = open("/dev/null", O_RDONLY);
      return next > 2 ? 0 : 40;
    });
    EXPECT_EQ(code, 0) << "2x: that descriptor is not /dev/null; 3x: an open one was replaced; 40: a new "
                          "file got a standard number";
  }
}

// A write to a pipe whose reader has gone fails instead of killing.
TEST(ProcessTest, WriteToAClosedPipeFails) {
  int code = InChild([] {
    w16::PrepareProcess();
    int p[2];
    if (pipe(p) != 0) return 10;
    close(p[0]);
    return write(p[1], "x", 1) == -1 && errno == EPIPE ? 0 : 11;
  });
  EXPECT_EQ(code, 0) << (code == 128 + SIGPIPE ? "killed by SIGPIPE" : "");
}

// The first stop signal is a request that the loop takes from the
// descriptor; a second one ends the program at once. A signal ignored by
// whoever started the program stays ignored.
TEST(ProcessTest, StopSignalsAskOnceThenEnd) {
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signo));
    int code = InChild([signo] {
      w16::PrepareProcess();
      if (w16::TakeStopSignal()) return 10;
      raise(signo);
      pollfd p{w16::StopSignalDescriptor(), POLLIN, 0};
      if (poll(&p, 1, 5000) != 1) return 11;
      if (!w16::TakeStopSignal()) return 12;
      if (w16::TakeStopSignal()) return 13;  // taken once
      raise(signo);
      return 14;  // still alive
    });
    EXPECT_EQ(code, 128 + signo) << "1x: the request did not come, or came twice; 14: the second signal did not end it";
  }
  int code = InChild([] {
    signal(SIGHUP, SIG_IGN);
    w16::PrepareProcess();
    raise(SIGHUP);
    return w16::TakeStopSignal() ? 1 : 0;
  });
  EXPECT_EQ(code, 0) << "an ignored SIGHUP asked for a close";
}

}  // namespace
