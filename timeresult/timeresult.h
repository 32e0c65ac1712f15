// The time result: conversion of the received time, the clock update and the
// report lines.
#pragma once

#include "w16api.h"

// Seconds from 1900-01-01 to 1970-01-01, the two epochs of the time value and
// of the calendar time.
#define SECONDS_1900_TO_1970 ((DWORD)2208988800UL)

void ReportTime(DWORD value);

// The same for an NTP measurement (none: no time came): the clock moved by
// its offset, to the millisecond, and a line with offset, delay, stratum
// and reference.
struct NTPRESULT;
void ReportNtpTime(const NTPRESULT* result);
