// The five most recent hosts, at the end of the Host menu.
#pragma once

#include "w16api.h"

#define HISTORY_SIZE 5

extern char HostHistory[HISTORY_SIZE][65];

void HistoryLoad();
void HistorySave();
BOOL HistoryFind(LPCSTR host);
void HistoryAdd(LPCSTR host);
LRESULT HistorySelect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
