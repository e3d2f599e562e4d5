// Windows: AllowSetForegroundWindow, while this program has the right.
#include <windows.h>

#include "platform/foreground.h"

namespace platform {

void LetAnotherProgramComeForward() { AllowSetForegroundWindow(ASFW_ANY); }

}  // namespace platform
