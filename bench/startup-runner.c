// What each run of a command costs, beside the others: the commands run in
// turn, run by run (1 2 3 1 2 3 ...), so that a drifting load weighs on all
// alike, and for each one the medians of its wall time, its CPU time (user
// and system, from wait4) and its minor page faults are printed:
//   INDEX WALL_MS CPU_MS FAULTS RUNS COMMAND
// The first WARM rounds are not counted; a run that exits other than 0 is
// left out (RUNS says how many were counted). Output goes to /dev/null.
//   startup-runner ROUNDS WARM -- CMD ARGS... [-- CMD ARGS...]
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { kMax = 8, kFigures = 3 };

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int Before(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static double Median(double* values, int count) {
  if (count == 0) return 0;
  qsort(values, (size_t)count, sizeof *values, Before);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc < 5 || strcmp(argv[3], "--") != 0) {
    fprintf(stderr, "usage: startup-runner ROUNDS WARM -- CMD ARGS... [-- CMD ARGS...]\n");
    return 2;
  }
  int rounds = atoi(argv[1]), warm = atoi(argv[2]);
  char** cmd[kMax];
  int count = 0;
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    argv[i] = NULL;  // ends the previous command's arguments
    if (i + 1 < argc && count < kMax) cmd[count++] = &argv[i + 1];
  }
  if (count == 0 || rounds <= 0 || warm < 0) return 2;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  double* figures[kMax][kFigures];
  int counted[kMax] = {0};
  for (int c = 0; c < count; ++c)
    for (int f = 0; f < kFigures; ++f)
      if (!(figures[c][f] = calloc((size_t)rounds, sizeof(double)))) return 1;
  for (int round = 0; round < warm + rounds; ++round) {
    for (int c = 0; c < count; ++c) {
      double start = Now();
      pid_t pid;
      if (posix_spawnp(&pid, cmd[c][0], &quiet, NULL, cmd[c], environ) != 0) {
        perror(cmd[c][0]);
        return 1;
      }
      int status = 0;
      struct rusage use;
      if (wait4(pid, &status, 0, &use) != pid) {
        perror("wait4");
        return 1;
      }
      double wall = Now() - start;
      if (round < warm || !WIFEXITED(status) || WEXITSTATUS(status) != 0) continue;
      int n = counted[c]++;
      figures[c][0][n] = wall * 1e3;
      figures[c][1][n] = (double)(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
                         (double)(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
      figures[c][2][n] = (double)use.ru_minflt;
    }
  }
  for (int c = 0; c < count; ++c) {
    printf("%d %.3f %.3f %.0f %d", c, Median(figures[c][0], counted[c]), Median(figures[c][1], counted[c]),
           Median(figures[c][2], counted[c]), counted[c]);
    for (char** a = cmd[c]; *a; ++a) printf(" %s", *a);
    printf("\n");
  }
  return 0;
}
