// A socket with selected events is watched by the loop. Each notification
// pauses what it reports until the program acts on it (recv, send, a new
// selection), so a handler that runs a nested loop before reading is not
// called again for the same data.
#include "winsock/select.h"

#include "user/loop.h"
#include "w16api.h"
#include "w16test.h"
#include "winsock/startup.h"

namespace w16::sock {
namespace {

constexpr LONG kAllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

void Notify(const Socket& s, WORD event, int error) {
  PostMessage(s.hwnd, s.msg, s.handle, MAKELONG(event, error));
}

short WantedEvents(const Socket& s) {
  if (s.mask == 0) return 0;
  if (s.link == Link::Connecting) return kPollOut;
  if (s.link == Link::Failed || s.paused) return 0;
  bool stream = s.kind == Kind::Stream;
  if (stream && s.link != Link::Connected) return 0;
  short events = 0;
  bool want_read = (s.mask & FD_READ) && s.read_armed;
  bool want_close = stream && (s.mask & FD_CLOSE) && !s.close_posted;
  if (!s.ended && (want_read || want_close)) events |= kPollIn;
  if ((s.mask & FD_WRITE) && s.write_armed) events |= kPollOut;
  return events;
}

// The outcome of a connect, from the error it left. A reset can only end a
// connection that was made (a refused one ends with WSAECONNREFUSED): the
// connect succeeded, and the reset is kept for the end of the stream, told
// after the data that came before it.
int Settled(Socket& s, int error) {
  if (error != WSAECONNRESET) return error;
  s.reset_error = error;
  return 0;
}

void ConnectFinished(Socket& s, int error) {
  error = Settled(s, error);
  s.link = error ? Link::Failed : Link::Connected;
  if ((s.mask & FD_CONNECT) && !s.connect_posted) {
    s.connect_posted = true;
    Notify(s, FD_CONNECT, error);
  }
  s.write_armed = error == 0;
}

void PeerEnded(Socket& s, int error) {
  s.ended = true;
  s.end_error = error;
  if ((s.mask & FD_CLOSE) && !s.close_posted) {
    s.close_posted = true;
    Notify(s, FD_CLOSE, error);
  }
}

bool ConnectedDatagram(const Socket& s) { return s.kind == Kind::Datagram && s.link == Link::Connected; }

void Readable(Socket& s) {
  int error = 0;
  Pending p = SysPeek(s.fd, s.kind, ConnectedDatagram(s) ? &s.peer : nullptr, &error);
  if (s.kind == Kind::Datagram && p == Pending::Error) {
    // An ICMP report for an earlier datagram. To a connected socket it says
    // the peer refused (nobody listens there): the next recv tells it, as
    // it would tell data. Otherwise it names no peer of ours and is dropped.
    if (!ConnectedDatagram(s)) return;
    s.recv_error = error;
    p = Pending::Data;
  }
  switch (p) {
    case Pending::Nothing:
      return;
    case Pending::Data:
      // Data comes before the end that may follow it: until the program
      // reads, there is nothing more to report.
      if ((s.mask & FD_READ) && s.read_armed) {
        s.read_armed = false;
        Notify(s, FD_READ, 0);
      }
      s.paused = true;
      return;
    case Pending::End:
      PeerEnded(s, s.reset_error);
      return;
    case Pending::Error:
      PeerEnded(s, error);
      return;
  }
}

void Ready(SOCKET handle, uint64_t serial, short revents) {
  Socket* s = Sockets().Find(handle, serial);
  if (!s) return;
  if (s->link == Link::Connecting) {
    // The watch asks for writability alone: whatever the poll reports, the
    // connect is over, and its error says how.
    ConnectFinished(*s, SysTakeError(s->fd));
    Rearm(*s);
    return;
  }
  if ((revents & kPollOut) && (s->mask & FD_WRITE) && s->write_armed) {
    s->write_armed = false;
    Notify(*s, FD_WRITE, 0);
  }
  if (revents & (kPollIn | kPollErr | kPollHup)) {
    // The error of an unconnected datagram socket is nobody's; a connected
    // one's is taken by the look that reports it.
    if (s->kind == Kind::Datagram && (revents & kPollErr) && !ConnectedDatagram(*s)) SysTakeError(s->fd);
    Readable(*s);
  }
  Rearm(*s);
}

}  // namespace

void Rearm(Socket& s) {
  short events = WantedEvents(s);
  if (s.watch) {
    Loop().SetWatchEvents(s.watch, events);
  } else if (events) {
    SOCKET handle = s.handle;
    uint64_t serial = s.serial;
    s.watch = Loop().AddWatch(s.fd, events, [handle, serial](short revents) { Ready(handle, serial, revents); });
  }
}

void PostConnectLater(Socket& s, int error) {
  SOCKET handle = s.handle;
  uint64_t serial = s.serial;
  Loop().RunOnLoop([handle, serial, error] {
    Socket* later = Sockets().Find(handle, serial);
    if (!later || later->link != Link::Connecting) return;
    ConnectFinished(*later, error);
    Rearm(*later);
  });
}

void ReadableAgain(Socket& s) {
  if ((s.mask & FD_READ) && s.read_armed) {
    s.read_armed = false;
    Notify(s, FD_READ, 0);
  }
  s.paused = true;
}

void SettleConnect(Socket& s) {
  if (s.link != Link::Connecting || s.mask) return;
  int error = 0;
  if (SysConnectDone(s.fd, &error)) s.link = Settled(s, error) ? Link::Failed : Link::Connected;
}

}  // namespace w16::sock

using namespace w16::sock;

int WSAAsyncSelect(SOCKET handle, HWND hwnd, UINT msg, LONG events) {
  if (!Started()) return Fail(WSANOTINITIALISED);
  Socket* s = Sockets().Find(handle);
  if (!s) return Fail(WSAENOTSOCK);
  int error = 0;
  if (w16::InjectedFault(w16test::Op::AsyncSelect, &error)) return Fail(FaultError(error));
  if (events & ~kAllEvents) return Fail(WSAEINVAL);
  if (!s->nonblocking) {
    if (int e = SysSetNonBlocking(s->fd)) return Fail(e);
    s->nonblocking = true;
  }
  SettleConnect(*s);
  s->hwnd = hwnd;
  s->msg = msg;
  s->mask = events;
  // A new selection looks at the socket afresh: data already there gives
  // FD_READ again, a writable socket FD_WRITE. FD_CONNECT and FD_CLOSE come
  // once in a socket's life.
  s->read_armed = true;
  s->paused = false;
  s->write_armed = s->kind == Kind::Datagram || s->link == Link::Connected;
  if (s->recv_error) ReadableAgain(*s);
  if (s->ended && (events & FD_CLOSE) && !s->close_posted) {
    s->close_posted = true;
    PostMessage(hwnd, msg, handle, MAKELONG(FD_CLOSE, s->end_error));
  }
  Rearm(*s);
  return 0;
}
