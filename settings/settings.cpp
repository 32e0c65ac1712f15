// The settings file: read at start-up, in both modes and then in the
// interactive mode only.
#include "settings/settings.h"

// Holds the program's settings in one global record and fills it from the settings file, a missing
// key giving its default. ReadStartupSettings takes the protocol values, ReadInteractiveSettings
// the host, correction and clock flag. Port and SlewClock are not read here and keep their initial
// 0 until other code sets them. Options from the command line have to be applied after these
// reads, which would otherwise overwrite them.
APPSETTINGS AppSettings = {"", "", DEFAULT_USE_TCP, 0, DEFAULT_UDP_TIMEOUT, DEFAULT_UDP_RETRY, 0, 0, 0, 0};

// The TCP timeout is returned because APPSETTINGS has no field for it.
INT16 ReadStartupSettings() {
  INT16 tcp_timeout = static_cast<INT16>(GetPrivateProfileInt(SETTINGS_SECTION, "TCPTimeout", 30, SETTINGS_FILE));
  AppSettings.UdpTimeout =
      static_cast<INT16>(GetPrivateProfileInt(SETTINGS_SECTION, "UDPTimeout", DEFAULT_UDP_TIMEOUT, SETTINGS_FILE));
  AppSettings.UdpRetry =
      static_cast<INT16>(GetPrivateProfileInt(SETTINGS_SECTION, "UDPRetry", DEFAULT_UDP_RETRY, SETTINGS_FILE));
  AppSettings.UseTCP =
      static_cast<INT16>(GetPrivateProfileInt(SETTINGS_SECTION, "UseTCP", DEFAULT_USE_TCP, SETTINGS_FILE));
  AppSettings.UseNTP = static_cast<INT16>(GetPrivateProfileInt(SETTINGS_SECTION, "UseNTP", 0, SETTINGS_FILE));
  AppSettings.AddressFamily =
      static_cast<INT16>(GetPrivateProfileInt(SETTINGS_SECTION, "AddressFamily", 0, SETTINGS_FILE));
  // 4 or 6 restricts the addresses tried; anything else allows both.
  if (AppSettings.AddressFamily != 4 && AppSettings.AddressFamily != 6) AppSettings.AddressFamily = 0;
  return tcp_timeout;
}

void ReadInteractiveSettings() {
  AppSettings.UpdateSysTime =
      static_cast<INT16>(GetPrivateProfileInt(SETTINGS_SECTION, "UpdateSysTime", 0, SETTINGS_FILE));
  // The size includes the null, so at most 64 characters of the name are kept.
  GetPrivateProfileString(SETTINGS_SECTION, "TimeServer", "", AppSettings.HostName, sizeof AppSettings.HostName,
                          SETTINGS_FILE);
  GetPrivateProfileString(SETTINGS_SECTION, "AddSeconds", "", AppSettings.CorrectionText,
                          sizeof AppSettings.CorrectionText, SETTINGS_FILE);
}
