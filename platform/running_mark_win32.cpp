// Windows: the mutex is created, never owned (only its existence counts) and
// never closed: the handle goes with the process.
#include <windows.h>

#include "platform/running_mark.h"

namespace platform {

void HoldRunningMark() {
  static const HANDLE Mark = CreateMutexW(nullptr, FALSE, kRunningMarkName);
  (void)Mark;
}

}  // namespace platform
