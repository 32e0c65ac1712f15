// The settings in memory and the settings file.
#pragma once

#include "w16api.h"

#define SETTINGS_FILE "VESKORN.INI"
#define SETTINGS_SECTION "Pellaro"

// What a setting is when the settings file does not give it (or, in the
// Setup dialog, when its field holds no number).
#define DEFAULT_USE_TCP 1
#define DEFAULT_UDP_TIMEOUT 192
#define DEFAULT_UDP_RETRY 3

struct APPSETTINGS {
  char HostName[65];
  char CorrectionText[41];
  INT16 UseTCP;
  INT16 UpdateSysTime;
  INT16 UdpTimeout;
  INT16 UdpRetry;
  INT16 UseNTP;         // 1: ask an NTP server (UDP) instead of the time service
  INT16 AddressFamily;  // 0: any; 4 or 6: only that address family
  WORD Port;            // the command line's port; 0: the "time" service's
  INT16 SlewClock;      // 1: the clock is set gradually where it can be
};

extern APPSETTINGS AppSettings;

// Start-up reads: the four read in both modes (returning the TCP timeout),
// and those of the interactive mode.
INT16 ReadStartupSettings();
void ReadInteractiveSettings();
