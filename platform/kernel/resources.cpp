/*
 * Keeps one process-wide resource table and answers string and icon lookups from it.
 * InstallResources sets the table, and the finders scan it from the front, so the first match
 * wins. Entries are borrowed, not copied, and must outlive their use. An icon handle is 0x3000
 * plus the entry's index, so it holds only for the table it came from.
 */
#include "kernel/resources.h"

#include "w16api.h"
#include "w16test.h"

namespace w16 {
namespace {

struct Table {
  const RESOURCE16* entries = nullptr;
  int count = 0;
};

Table& Installed() {
  static Table t;
  return t;
}

bool SameName(LPCSTR a, LPCSTR b) {
  // A name may be a number packed into the pointer, which must not be read as text.
  if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
  return lstrcmpi(a, b) == 0;
}

}  // namespace

void InstallResources(const RESOURCE16* table, int count) {
  Installed() = Table{table, count};
}

const RESOURCE16* FindResource16(int type, LPCSTR name) {
  const Table& t = Installed();
  // A string entry matches on type alone; its name is ignored.
  for (int i = 0; i < t.count; ++i)
    if (t.entries[i].type == type && (type == RT16_STRING || SameName(t.entries[i].name, name)))
      return &t.entries[i];
  return nullptr;
}

const STRINGRES16* FindString16(UINT id) {
  const Table& t = Installed();
  for (int i = 0; i < t.count; ++i) {
    if (t.entries[i].type != RT16_STRING) continue;
    auto* s = static_cast<const STRINGRES16*>(t.entries[i].data);
    for (int k = 0; k < t.entries[i].count; ++k)
      if (s[k].id == id) return &s[k];
  }
  return nullptr;
}

}  // namespace w16

int LoadString(HINSTANCE, UINT id, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  const STRINGRES16* s = w16::FindString16(id);
  if (!s) {
    out[0] = '\0';
    return 0;
  }
  lstrcpyn(out, s->text, size);
  return lstrlen(out);
}

// Icons are named by handle: the index of their resource in the table.
namespace w16 {

const ICONRES16* IconResource(HICON icon) {
  const Table& t = Installed();
  int index = static_cast<int>(icon) - 0x3000;
  // Handle 0x3002 means entry 2; a handle outside the table or on another type gives null.
  if (index < 0 || index >= t.count || t.entries[index].type != RT16_ICON) return nullptr;
  return static_cast<const ICONRES16*>(t.entries[index].data);
}

}  // namespace w16

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  const RESOURCE16* r = w16::FindResource16(RT16_ICON, name);
  if (!r) return 0;
  return static_cast<HICON>(0x3000 + (r - w16::Installed().entries));
}
