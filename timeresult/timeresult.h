// The time result: conversion of the received time, the clock update and the
// report lines.
#pragma once

#include "w16api.h"
#include "w16crt.h"

// Seconds from 1900-01-01 to 1970-01-01, the two epochs of the time value and
// of the calendar time.
#define SECONDS_1900_TO_1970 ((DWORD)2208988800UL)

// Seconds from 1970-01-01 to 2036-02-07 06:28:16, where the 32-bit count of
// seconds since 1900 wraps to 0.
#define SECONDS_1970_TO_WRAP ((w16crt::time_t)2085978496LL)

// A server's 32-bit count read by its era: from SECONDS_1900_TO_1970 up it
// counts from 1900, below that from the wrap, so it names a second from
// 1970-01-01 to 2106-02-07 06:28:15 UTC.
w16crt::time_t ServerCalendarTime(DWORD value);

// The time a server sent, as its 32-bit count since 1900 (0 included: it is
// the second of the 2036 wrap): converted, the clock set if asked, and the
// two report lines.
void ReportTime(DWORD value);
// No time came: the box and the line that say so.
void ReportNoTime();

// The same for an NTP measurement (none: no time came): the clock moved by
// its offset, to the millisecond, and a line with offset, delay, stratum
// and reference.
struct NTPRESULT;
void ReportNtpTime(const NTPRESULT* result);
