// The resource table of the running task.
#pragma once

#include "w16res.h"

namespace w16 {

void InstallResources(const RESOURCE16* table, int count);
const RESOURCE16* FindResource16(int type, LPCSTR name);
const STRINGRES16* FindString16(UINT id);
const ICONRES16* IconResource(HICON icon);
// The instance handle every task of this platform gets.
constexpr HINSTANCE kTaskInstance = 0x1000;

}  // namespace w16
