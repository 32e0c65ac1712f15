// What the targets need of the system's sockets, behind a header that names
// no system type: a target includes it beside the platform's sockets header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace fuzz {

// A dotted quad as the system reads it (inet_pton), in network order.
bool SystemIPv4(const std::string& text, uint32_t* address);

// A server on 127.0.0.1 that answers every TCP connection and every UDP
// datagram with the bytes it holds at the time, on a thread of its own for
// the life of the process.
class ReplyServer {
 public:
  ReplyServer();
  ~ReplyServer();
  bool Start();
  // `reset`: a TCP connection is reset after the bytes, not closed;
  // `twice`: each datagram is answered twice.
  void Set(const std::string& bytes, bool reset, bool twice);
  uint16_t tcp_port() const;
  uint16_t udp_port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fuzz
