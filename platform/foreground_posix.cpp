// POSIX systems: the window system decides.
#include "platform/foreground.h"

namespace platform {

void LetAnotherProgramComeForward() {}

}  // namespace platform
