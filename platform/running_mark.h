// The mark that a program of the installation is running, which the
// installer and the uninstaller look for before they change anything: files
// of a running program cannot be replaced on Windows, and an upgrade that
// met them half-way would leave a broken installation. The mark is a named
// mutex in the global namespace, so that an installer run by any user of
// the machine sees a mixer of any session; it is held until the process
// ends, and Windows lets it go then however the process ended. The name is
// the installer's too (cmake/nsis). Nothing on other systems, whose
// packages replace files of running programs safely.
#pragma once

namespace platform {

// The name of the mark, as Windows' object manager takes it.
inline constexpr const wchar_t* kRunningMarkName = L"Global\\VelquorMixerDemoRunning";

// Holds the mark from now until the process ends. A failure (no rights on
// the namespace) leaves the program running without it: it is a guard for
// the installer, never a reason not to start.
void HoldRunningMark();

}  // namespace platform
