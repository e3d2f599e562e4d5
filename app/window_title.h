// The mixer window's title, composed from what the user should see at a
// glance: the program's name, the board's link ("COM1" while the port is
// open, "no board" otherwise) and, when a scene file is in use, its name with
// an asterisk while it has unsaved changes. Message boxes keep the program's
// name alone as their title.
#pragma once

#include <QString>
#include <optional>

// The program's name, the title of its message boxes.
inline constexpr const char* kMixerProgramName = "Velquor Mixer Demo";

struct TMixerTitleParts {
  // The open port's number; none while no port is open.
  std::optional<int> PortNumber;
  // The scene file's name without its folder; empty while there is none.
  QString SceneName;
  bool SceneModified = false;
};

// "Velquor Mixer Demo - COM1", "Velquor Mixer Demo - no board",
// "Velquor Mixer Demo - COM1 - bring-up.vq*". Never fails.
QString MixerWindowTitle(const TMixerTitleParts& Parts);
