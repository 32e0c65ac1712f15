// Modal dialogs from templates.
#include "user/msgbox.h"

namespace w16 {

// No dialog of the task outlives its owner.
void EndDialogsOf(HWND) {}

}  // namespace w16
