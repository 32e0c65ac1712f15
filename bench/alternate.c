// Runs commands in turn, run by run (A B A B ...), so that a drifting load
// weighs on all of them alike, and prints one line per run:
//   INDEX WALL_SECONDS MAXRSS_KIB EXIT_STATUS CPU_SECONDS MINOR_FAULTS
// INDEX is the command's place on the command line (0, 1, ...); CPU_SECONDS
// is the run's user and system time, MINOR_FAULTS its page faults that
// needed no disk (both from wait4). The first
// WARMUP rounds are run but not printed. Output of the commands goes to
// /dev/null. A run that takes longer than 10 s is killed and printed with
// status 124 (`rdate -u` waits for ever for a lost datagram).
//   alternate ROUNDS WARMUP -- CMD1 ARGS... -- CMD2 ARGS... [-- ...]
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { kMaxCommands = 8 };

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 5 || strcmp(argv[3], "--") != 0) {
    fprintf(stderr, "usage: alternate ROUNDS WARMUP -- CMD ARGS... [-- CMD ARGS...]\n");
    return 2;
  }
  int rounds = atoi(argv[1]);
  int warmup = atoi(argv[2]);
  char** commands[kMaxCommands];
  int count = 0;
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    argv[i] = NULL;  // ends the previous command's arguments
    if (i + 1 < argc && count < kMaxCommands) commands[count++] = &argv[i + 1];
  }
  if (count == 0 || rounds <= 0 || warmup < 0) return 2;

  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);

  for (int round = 0; round < warmup + rounds; ++round) {
    for (int c = 0; c < count; ++c) {
      double start = Now();
      pid_t pid;
      if (posix_spawnp(&pid, commands[c][0], &quiet, NULL, commands[c], environ) != 0) {
        perror(commands[c][0]);
        return 1;
      }
      // Waits for the end through a descriptor of the process, so that a
      // run that hangs can be ended.
      int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
      int timed_out = 0;
      if (pidfd >= 0) {
        struct pollfd p = {pidfd, POLLIN, 0};
        if (poll(&p, 1, 10000) == 0) {
          kill(pid, SIGKILL);
          timed_out = 1;
        }
        close(pidfd);
      }
      int status = 0;
      struct rusage usage;
      if (wait4(pid, &status, 0, &usage) != pid) {
        perror("wait4");
        return 1;
      }
      double wall = Now() - start;
      if (timed_out) status = 124 << 8;
      if (round >= warmup)
        printf("%d %.6f %ld %d %.6f %ld\n", c, wall, usage.ru_maxrss,
               WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
               (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
               usage.ru_minflt);
    }
  }
  return 0;
}
