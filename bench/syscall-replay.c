// The system calls of one command-line TCP query, in the order veskorn makes
// them (strace of `veskorn 127.0.0.1` on the terminal display), from a C
// program of a few pages: the standard descriptors checked, the signal
// set-up and its eventfd, the settings file read and checked, the
// executable's path, the log lines, nsswitch.conf and the services file,
// the socket with its options, the non-blocking connect and its two polls,
// the reply, the shut-down and drain, the report. Set beside veskorn and the
// least client, it tells the cost of those calls from the cost of the
// program that makes them.
//   syscall-replay SETTINGS-FILE    (exit status 0 when 4 bytes came)
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

static void Caught(int sig) { (void)sig; }

static void Say(const char* line) {
  if (write(1, line, strlen(line)) < 0) exit(1);
}

// open, fstat, one read, close: of `piece` bytes, or (0) of the size fstat
// saw and a byte more.
static void ReadFile(const char* path, size_t piece) {
  int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0) {
    size_t size = piece ? piece : (size_t)st.st_size + 1;
    char* text = malloc(size);
    if (text && read(fd, text, size) < 0) exit(1);
    free(text);
  }
  close(fd);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  for (int fd = 0; fd < 3; ++fd) fcntl(fd, F_GETFD);
  signal(SIGPIPE, SIG_IGN);
  int stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop < 0) return 1;
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (int i = 0; i < 3; ++i) {
    struct sigaction was, now;
    memset(&now, 0, sizeof now);
    now.sa_handler = Caught;
    sigaction(signals[i], NULL, &was);
    sigaction(signals[i], &now, NULL);
  }
  struct stat st;
  stat(argv[1], &st);
  ReadFile(argv[1], 0);
  for (int i = 0; i < 5; ++i) stat(argv[1], &st);
  char exe[4096];
  if (readlink("/proc/self/exe", exe, sizeof exe - 1) < 0) return 1;
  Say("Clockwell\n");
  Say("Clockwell - Resolving 127.0.0.1...\n");
  ReadFile("/etc/nsswitch.conf", 0);
  stat("/var/lib/misc/services.db", &st);
  stat("/var/db/services.db", &st);
  ReadFile("/etc/services", 5120);  // the entry is in the first piece
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 1;
  int on = 1;
  setsockopt(s, SOL_SOCKET, SO_DEBUG, &on, sizeof on);
  Say("Clockwell - Trying 127.0.0.1...\n");
  ioctl(s, FIONBIO, &on);
  struct sockaddr_in to;
  memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  to.sin_port = htons(37);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(s, (struct sockaddr*)&to, sizeof to);
  struct pollfd fds[3] = {{-1, 0, 0}, {stop, POLLIN, 0}, {s, POLLOUT, 0}};
  if (poll(fds, 3, 30000) != 1) return 1;
  int error = 0;
  socklen_t size = sizeof error;
  getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size);
  if (error != 0) return 1;
  Say("Clockwell - [127.0.0.1]\n");
  fds[2].events = POLLIN;
  if (poll(fds, 3, 30000) != 1) return 1;
  unsigned char reply[4];
  recv(s, reply, 1, MSG_PEEK | MSG_DONTWAIT);
  if (recv(s, reply, sizeof reply, MSG_NOSIGNAL) != (ssize_t)sizeof reply) return 1;
  shutdown(s, SHUT_WR);
  char drain[80];
  recv(s, drain, sizeof drain, MSG_NOSIGNAL);
  close(s);
  Say("Clockwell - System time set to Fri Dec 25 10:12:29 2026 EST\n");
  Say("Clockwell - The difference is 0 seconds\n");
  Say("Clockwell - 127.0.0.1\n");
  return 0;
}
