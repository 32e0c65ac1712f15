// Resource and control ids shared by the resources and the code.
#pragma once

// Menu commands.
#define IDM_OPEN 1
#define IDM_SETUP 2
#define IDM_EXIT 3
#define IDM_HELPINDEX 4
#define IDM_ABOUT 5
#define IDM_HISTORY1 10
#define IDM_HISTORY5 14

// Setup dialog controls.
#define IDC_HOST 20
#define IDC_CORRECTION 21
#define IDC_USETCP 22
#define IDC_SETCLOCK 23
#define IDC_OPEN 24
#define IDC_UDPRETRY 25
#define IDC_UDPTIMEOUT 26
#define IDC_NTP 27
#define IDC_UDPRETRYLABEL 30
#define IDC_UDPTIMEOUTLABEL 31

// String table: program messages.
#define IDS_NOSERVICE 2
#define IDS_BADHOST 3
#define IDS_NOSOCKET 4
#define IDS_NOCONNECT 5
#define IDS_NOSEND 6
#define IDS_NORECV 7
#define IDS_NOSHUTDOWN 8
#define IDS_ACTIVESOCKET 9
#define IDS_NOTIME 11
#define IDS_INITFAILED 12
#define IDS_NOCANCEL 13
#define IDS_OLDWINSOCK 14
#define IDS_NOBIND 15
#define IDS_BROKENWINSOCK 16
#define IDS_OLDCTL3D 17
#define IDS_NOSETTIME 18

// String table: what an NTP reply can be worth besides a time.
#define IDS_NTPSTRAY 40
#define IDS_NTPSHORT 41
#define IDS_NTPMODE 42
#define IDS_NTPVERSION 43
#define IDS_NTPKISS 44
#define IDS_NTPREFUSED 45
#define IDS_NTPNOTIME 46
#define IDS_NTPSTRATUM 47
#define IDS_NTPUNSYNCED 48

// Resource names.
#define ZOTAR_MENU "ZotarMenu"
#define ZOTAR_ICON "ZotarIcon"
#define ZOTAR_HOSTBOX "HostBox"
#define ZOTAR_ABOUTBOX "AboutBox"
