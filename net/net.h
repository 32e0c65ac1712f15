// The time query engine: the hidden network window, its states and data.
#pragma once

#include "w16api.h"
#include "w16sock.h"

// Where the current query stands.
#define QS_SERVICE 0
#define QS_HOST 1
#define QS_CONNECT 2
#define QS_UDPWAIT 3
#define QS_TCPWAIT 4
#define QS_RECEIVED 5
#define QS_CLOSING 6
#define QS_FAILED 7

// Private messages.
#define WM_NET_SERVICE (WM_USER + 1)
#define WM_NET_HOST (WM_USER + 2)
#define WM_NET_CONNECT (WM_USER + 3)
#define WM_NET_DATA (WM_USER + 4)
#define WM_AUTOSTART (WM_USER + 100)

// The engine's one timer.
#define QUERY_TIMER 1

// Engine data.
extern HWND NetWindow;
extern WORD QueryState;
extern SOCKET TimeSocket;
extern HANDLE LookupTask;
extern INT16 TimerSeconds;
extern INT16 WatchdogSeconds;
extern LONG CorrectionSeconds;
extern DWORD TimeValue;
extern BOOL TimeReceived;  // all four bytes of the time came: 0 is a time too
extern WORD ServicePort;
extern char QueryHost[65];
extern char LookupBuffer[MAXGETHOSTSTRUCT];

// The address walk: a host given by name (or an IPv6 address) is looked up
// for every address, and the addresses are tried one at a time.
extern BOOL AddressWalk;
extern const addrinfo* CurrentAddress;
extern char AddressBuffer[MAXGETADDRINFOSTRUCT];

// UDP retransmission data.
extern const INT16 UdpBackoff[5];
extern INT16 RetryIndex;
extern INT16 UdpWait;
extern INT16 WaitLeft;

// Query lifecycle and network window.
BOOL RegisterNetClass();
BOOL CreateNetWindow(HWND main_window, INT16 tcp_timeout, INT16 udp_timeout, INT16 udp_retry);
LRESULT NetWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnOpen(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnAutoStart(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void StartQuery(LPCSTR host);
void StopQuery();
void StopQueryTimer();
void CancelLookup(HANDLE task);
void CloseTimeSocket(SOCKET s);
void FinishQuery();
// A line of the query's log: `format` with one string in it.
void LogQueryLine(LPCSTR format, LPCSTR text);
LRESULT OnNetClose(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnNetDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Lookup and connection.
LRESULT OnServiceReply(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnHostReply(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void MakeHostEntry(DWORD address);
BOOL SelectConnect();

// The address walk.
void StartAddressLookup();
void OnAddressReply();
void TryAddress();
BOOL NextAddressAfter(INT16 error);

// Exchange and close.
LRESULT OnConnectEvent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT OnDataEvent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SendTimeRequest(SOCKET s);

// UDP retransmission and watchdog timer.
LRESULT OnQueryTimer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void ResetRetries();
INT16 NextUdpWait();
BOOL RetriesUsedUp();
BOOL ArmTimer(INT16 seconds);
BOOL ContinueLongWait();
