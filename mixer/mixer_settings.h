// The mixer's one settings file, shared by every set-up it keeps (MIDI, the
// web page, OSC), each in a group of its own. Opened only as the checked
// settings rule allows (platform::OpenUserSettings): a regular file of a
// sensible size, or none yet.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// Null when the file is not one to read or write (a FIFO, a device, a
// damaged giant): the caller then keeps nothing and reads its defaults.
std::unique_ptr<QSettings> OpenMixerSettings();
// The file's path, as messages name it.
QString MixerSettingsPath();
