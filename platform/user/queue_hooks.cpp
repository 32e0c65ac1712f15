// What a test reads of the message queue.
#include <vector>

#include "user/queue_state.h"
#include "w16test.h"

namespace w16test {
std::vector<MSG> PostedMessages() { return {w16::TheLoopState().posted.begin(), w16::TheLoopState().posted.end()}; }
}  // namespace w16test
