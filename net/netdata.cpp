// The engine's data, shared by the network window's handlers.
#include "net/net.h"

HWND NetWindow;
WORD QueryState = QS_SERVICE;
SOCKET TimeSocket = INVALID_SOCKET;
HANDLE LookupTask;
INT16 TimerSeconds;
INT16 WatchdogSeconds;
LONG CorrectionSeconds;
DWORD TimeValue;
BOOL TimeReceived;
WORD ServicePort;
char QueryHost[65];
alignas(8) char LookupBuffer[MAXGETHOSTSTRUCT];  // read as a servent or hostent
BOOL AddressWalk;
const addrinfo* CurrentAddress;
alignas(8) char AddressBuffer[MAXGETADDRINFOSTRUCT];  // read as a chain of addrinfo
