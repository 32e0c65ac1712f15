// The same queries over plain POSIX calls, for comparison. No system type
// in this header: the layer's side includes it beside its own.
#pragma once

#include <cstdint>

namespace rawq {

// Connects to 127.0.0.1:port and reads the 4 bytes of the answer, as the
// program does; returns the bytes read, or -1.
int TcpQuery(uint16_t port, unsigned char* out, int room);
// Sends the 1-byte request over a connected UDP socket and waits (at most
// a second) for the answer; returns its length, or -1.
int UdpQuery(uint16_t port, unsigned char* out, int room);

}  // namespace rawq
