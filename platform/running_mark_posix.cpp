// POSIX systems: nothing to hold.
#include "platform/running_mark.h"

namespace platform {

void HoldRunningMark() {}

}  // namespace platform
