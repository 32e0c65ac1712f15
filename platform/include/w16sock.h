// Windows Sockets 1.1, IPv4, over the platform's event loop. The structures
// keep the 16-bit field widths the program reads; pointers are native.
//
// This header declares sockaddr, hostent, socket(), send() ... in the global
// namespace, as the program expects them, so it never meets the system's
// socket headers in one translation unit.
#pragma once

#include "w16sockerr.h"
#include "w16types.h"

typedef WORD SOCKET;

#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4

#define INADDR_ANY ((DWORD)0x00000000)
#define INADDR_LOOPBACK ((DWORD)0x7f000001)
#define INADDR_NONE ((DWORD)0xffffffff)

// WSAAsyncSelect events.
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20

#define MAXGETHOSTSTRUCT 1024

// lParam of an asynchronous reply or notification.
#define WSAMAKEASYNCREPLY(buflen, error) MAKELONG(buflen, error)
#define WSAMAKESELECTREPLY(event, error) MAKELONG(event, error)
#define WSAGETASYNCBUFLEN(lParam) LOWORD(lParam)
#define WSAGETASYNCERROR(lParam) HIWORD(lParam)
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  WORD iMaxSockets;
  WORD iMaxUdpDg;
  char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

// An IPv4 address, network byte order.
struct in_addr {
  DWORD s_addr;
};

struct sockaddr {
  WORD sa_family;
  char sa_data[14];
};

// 16 bytes, as the program passes it.
struct sockaddr_in {
  INT16 sin_family;
  WORD sin_port;  // network byte order
  struct in_addr sin_addr;
  char sin_zero[8];
};

struct servent {
  char* s_name;
  char** s_aliases;
  INT16 s_port;  // network byte order
  char* s_proto;
};

struct hostent {
  char* h_name;
  char** h_aliases;
  INT16 h_addrtype;
  INT16 h_length;
  char** h_addr_list;
};
#define h_addr h_addr_list[0]

// ---- start-up -------------------------------------------------------------
int WSAStartup(WORD version_requested, WSADATA* data);  // 0 or an error code
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// ---- sockets --------------------------------------------------------------
SOCKET socket(int af, int type, int protocol);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int bind(SOCKET s, const struct sockaddr* name, int namelen);
int connect(SOCKET s, const struct sockaddr* name, int namelen);
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int shutdown(SOCKET s, int how);
int closesocket(SOCKET s);

// ---- addresses and byte order ---------------------------------------------
DWORD inet_addr(const char* cp);
WORD htons(WORD host);
WORD ntohs(WORD net);
DWORD htonl(DWORD host);
DWORD ntohl(DWORD net);

// ---- asynchronous operation -----------------------------------------------
// Notifications arrive as PostMessage(hwnd, msg, s, MAKELONG(event, error)).
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, LONG events);
// The reply arrives as PostMessage(hwnd, msg, task, MAKELONG(length, error))
// with the entry laid out in `buf`. 0: not started (WSAGetLastError says why).
HANDLE WSAAsyncGetServByName(HWND hwnd, UINT msg, const char* name, const char* proto, char* buf,
                             int buflen);
HANDLE WSAAsyncGetHostByName(HWND hwnd, UINT msg, const char* name, char* buf, int buflen);
int WSACancelAsyncRequest(HANDLE task);
