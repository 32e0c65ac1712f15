// Windows Sockets 1.1, IPv4, over the platform's event loop, and beside it
// the later family-neutral calls (IPv6 sockets and addresses, a lookup in
// the manner of getaddrinfo). The structures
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

// ---- later, family-neutral calls ------------------------------------------
// Not part of 1.1: the calls later stacks added for IPv6. The 1.1 calls above
// stay IPv4 only; socket, bind and connect also take these families.
#define AF_INET6 23
#define PF_INET6 AF_INET6

#define AI_PASSIVE 0x01
#define AI_CANONNAME 0x02
#define AI_NUMERICHOST 0x04

#define NI_NUMERICHOST 0x02
#define NI_NUMERICSERV 0x08
#define NI_MAXHOST 1025

#define INET_ADDRSTRLEN 22
#define INET6_ADDRSTRLEN 65

// Room for the replies of WSAAsyncGetAddrInfo: entries that do not fit are
// left out, so a host with many addresses still gets the first of them.
#define MAXGETADDRINFOSTRUCT 4096

// An IPv6 address, network byte order.
struct in6_addr {
  BYTE s6_addr[16];
};

// 28 bytes.
struct sockaddr_in6 {
  INT16 sin6_family;
  WORD sin6_port;  // network byte order
  DWORD sin6_flowinfo;
  struct in6_addr sin6_addr;
  DWORD sin6_scope_id;  // the interface of a link-local address, else 0
};

// Large enough for a socket address of either family.
struct alignas(8) sockaddr_storage {
  INT16 ss_family;
  char ss_pad[126];
};

struct addrinfo {
  int ai_flags;
  int ai_family;    // AF_INET or AF_INET6 in a reply; AF_UNSPEC, AF_INET or AF_INET6 in hints
  int ai_socktype;  // as given in the hints, else 0
  int ai_protocol;
  unsigned ai_addrlen;
  char* ai_canonname;  // in the first entry, with AI_CANONNAME
  struct sockaddr* ai_addr;
  struct addrinfo* ai_next;
};

// Every address of `node` of the family the hints ask for (AF_UNSPEC: both),
// in the order the resolver gives them (a hosts file of our own: its order).
// The reply arrives as PostMessage(hwnd, msg, task, MAKELONG(length, error))
// with a chain of addrinfo entries laid out in `buf`, the first at its start.
// `service` is nullptr (port 0) or a decimal port. A literal address, IPv6
// in brackets or with a zone ("fe80::1%lo") included, is answered without a
// lookup. 0: not started. Cancelled by WSACancelAsyncRequest.
HANDLE WSAAsyncGetAddrInfo(HWND hwnd, UINT msg, const char* node, const char* service, const struct addrinfo* hints,
                           char* buf, int buflen);
// 1 when `src` is an address of `af` (written to `dst`), 0 when it is not,
// -1 with WSAEAFNOSUPPORT for another family.
int inet_pton(int af, const char* src, void* dst);
// The standard text form of an address; nullptr when it does not fit.
const char* inet_ntop(int af, const void* src, char* dst, unsigned size);
// NI_NUMERICHOST only: the address of `sa` as text, a zone included
// ("fe80::1%lo"); 0, or a WSA error code.
int getnameinfo(const struct sockaddr* sa, int salen, char* host, DWORD hostlen, char* serv, DWORD servlen,
                int flags);
