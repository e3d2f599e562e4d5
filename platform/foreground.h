// Bringing another program's window to the front. Windows lets only the
// program that the user just started take the foreground, so a second start
// of the mixer, handing over to the first, passes that right on; elsewhere
// the window system decides, and there is nothing to pass.
#pragma once

namespace platform {

// Lets any program of this user take the foreground while this one has the
// right to it (the next window that asks). Nothing on other systems.
void LetAnotherProgramComeForward();

}  // namespace platform
