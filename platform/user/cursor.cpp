// Cursors: the three stock ones, and the one shown.
#include "display/display.h"
#include "user/window.h"
#include "w16test.h"

namespace w16 {
namespace {

constexpr HCURSOR kArrow = 0x7F00;
constexpr HCURSOR kIBeam = 0x7F01;
constexpr HCURSOR kWait = 0x7F02;

struct CursorState {
  HCURSOR current = kArrow;
};

// The reset is registered on first use, once, and puts the arrow back when it runs.
CursorState& TheCursor() {
  static CursorState c;
  static const ResetWithPlatform reset([] { TheCursor() = CursorState{}; });
  return c;
}

}  // namespace

HCURSOR CurrentCursor16() { return TheCursor().current; }
bool CursorIsWait(HCURSOR c) { return c == kWait; }

}  // namespace w16

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
  // Only stock cursors load: an instance handle, or a name that is a string and not a number,
  // gives 0.
  if (inst || !IS_INTRESOURCE(name)) return 0;
  switch (static_cast<WORD>(reinterpret_cast<uintptr_t>(name))) {
    // 32512 is 0x7F00, so a handle equals its resource number.
    case 32512: return w16::kArrow;
    case 32513: return w16::kIBeam;
    case 32514: return w16::kWait;
    default: return 0;
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = w16::TheCursor().current;
  // Setting the cursor already shown does not bother the display.
  if (old != cursor) {
    w16::TheCursor().current = cursor;
    w16::TheDisplay().Changed(0, w16::Aspect::Cursor);
  }
  return old;
}
