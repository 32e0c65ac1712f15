/*
 * Two sockets on loopback, one TCP and one UDP, are served by a single detached thread that sends
 * back whatever reply is stored at that moment. Start binds both, listens and then launches the
 * thread; the ports are filled in before that, and read as 0 until then. Set may be called while
 * the thread runs: the bytes and both flags are shared under the mutex, and the loop copies them
 * after poll wakes, so a reply uses what was stored before that copy.
 */
#include "fuzz/posix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace fuzz {

bool SystemIPv4(const std::string& text, uint32_t* address) {
  in_addr a;
  // inet_pton returns 0 for text it cannot read, and the caller's address then stays untouched.
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  *address = a.s_addr;
  return true;
}

struct ReplyServer::Impl {
  int tcp = -1, udp = -1;
  uint16_t tcp_port = 0, udp_port = 0;
  std::mutex m;
  std::string bytes;
  bool reset = false, twice = false;

  static int Bound(int type, uint16_t* port) {
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still zero, which lets the kernel choose a free one; getsockname
    // reads back which.
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      close(fd);
      return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
  }

  void Answer(int c, const std::string& out, bool rst) {
    size_t done = 0;
    while (done < out.size()) {
      // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has
      // gone into an error instead of a SIGPIPE that would end the process.
      ssize_t n = send(c, out.data() + done, out.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (rst) {
      // Linger switched on with a time of zero makes the close below send a reset instead of an
      // orderly end.
      linger l{1, 0};
      setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    close(c);
  }

  void Run() {
    for (;;) {
      pollfd fds[2] = {{tcp, POLLIN, 0}, {udp, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      std::string out;
      bool rst, two;
      {
        // Copied so that the lock is not held while sending; a slow client cannot block Set.
        std::lock_guard<std::mutex> g(m);
        out = bytes;
        rst = reset;
        two = twice;
      }
      if (fds[0].revents & POLLIN) {
        int c = accept4(tcp, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) Answer(c, out, rst);
      }
      if (fds[1].revents & POLLIN) {
        char request[512];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        if (recvfrom(udp, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &len) >= 0) {
          for (int i = 0; i < (two ? 2 : 1); ++i)
            sendto(udp, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
      }
    }
  }
};

ReplyServer::ReplyServer() : impl_(std::make_unique<Impl>()) {}
ReplyServer::~ReplyServer() = default;

bool ReplyServer::Start() {
  impl_->tcp = Impl::Bound(SOCK_STREAM, &impl_->tcp_port);
  impl_->udp = Impl::Bound(SOCK_DGRAM, &impl_->udp_port);
  if (impl_->tcp < 0 || impl_->udp < 0 || listen(impl_->tcp, 16) != 0) return false;
  // Lives as long as the process: the server is never stopped.
  std::thread([impl = impl_.get()] { impl->Run(); }).detach();
  return true;
}

void ReplyServer::Set(const std::string& bytes, bool reset, bool twice) {
  std::lock_guard<std::mutex> g(impl_->m);
  impl_->bytes = bytes;
  impl_->reset = reset;
  impl_->twice = twice;
}

uint16_t ReplyServer::tcp_port() const { return impl_->tcp_port; }
uint16_t ReplyServer::udp_port() const { return impl_->udp_port; }

}  // namespace fuzz
