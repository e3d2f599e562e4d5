// A lock folder of this test's own: an empty tmpfs mounted on the system's
// UUCP lock folder in a mount namespace of this process (and of every
// process it starts from now on), so that the serial programs of one test
// see one another's lock files and nobody else's. Lock files left in the
// machine-wide folder by other programs then neither refuse nor admit
// anything here: on a busy machine pseudo-terminal names come round again
// within seconds, and the pids in stale files soon belong to other running
// processes, which minicom takes for live holders.
#pragma once

#include <string>

namespace velquor::faults {

// Mounts the private lock folder; as root through a mount namespace, as
// another user through a user namespace that maps the user to itself
// (the user stays who it was for every program started after it). Call it
// before any other thread starts. False, with Why set, where the system
// lets this process have no mounts of its own; nothing changed then.
bool UseLockFolderOfOurOwn(std::string& Why);

}  // namespace velquor::faults
