/*
 * Turns a toolkit key code into a Windows virtual key, by ranges for letters, digits and function
 * keys and then by a table of named keys; it keeps no state, and left and right modifiers come out
 * the same.
 */
#include "display/fltk/keys.h"

#include <FL/Enumerations.H>

namespace w16::fltk {

UINT VirtualKeyOf(int key) {
  if (key >= 'a' && key <= 'z') return static_cast<UINT>(key - 'a' + 'A');
  if (key >= '0' && key <= '9') return static_cast<UINT>(key);
  // FL_F itself is no key: F1 is FL_F + 1, giving 0x70, and F12 gives 0x70 + 12 - 1 = 0x7B.
  if (key > FL_F && key <= FL_F + 12) return static_cast<UINT>(0x70 + key - FL_F - 1);  // VK_F1..VK_F12
  switch (key) {
    case FL_Up: return VK_UP;
    case FL_Down: return VK_DOWN;
    case FL_Left: return VK_LEFT;
    case FL_Right: return VK_RIGHT;
    case FL_Page_Up: return VK_PRIOR;
    case FL_Page_Down: return VK_NEXT;
    case FL_Home: return VK_HOME;
    case FL_End: return VK_END;
    case FL_Enter:
    case FL_KP_Enter: return VK_RETURN;
    case FL_Escape: return VK_ESCAPE;
    case FL_Tab: return VK_TAB;
    case FL_BackSpace: return VK_BACK;
    case FL_Delete: return VK_DELETE;
    case FL_Insert: return VK_INSERT;
    case ' ': return VK_SPACE;
    case FL_Shift_L:
    case FL_Shift_R: return VK_SHIFT;
    case FL_Control_L:
    case FL_Control_R: return VK_CONTROL;
    case FL_Alt_L:
    case FL_Alt_R: return VK_MENU;
    default: return 0;
  }
}

}  // namespace w16::fltk
