#include "board/board_settings.h"

#include <QSettings>
#include <memory>

#include "platform/checked_file.h"

namespace board_settings {

namespace {

constexpr const char* Organisation = "Velquor";
constexpr const char* Application = "Velquor Virtual Board";
constexpr const char* CapacityKey = "frameLog/capacity";
const QString SplitterGroup = "splitters/";

// The settings, when their file is a regular file of a sensible size (or
// none yet): a FIFO there would hold the window in its reads for ever.
std::unique_ptr<QSettings> Settings() { return platform::OpenUserSettings(Organisation, Application); }

}  // namespace

std::size_t FrameLogCapacity(std::size_t Default) {
  const std::unique_ptr<QSettings> Kept = Settings();
  if (!Kept) return Default;
  bool Number = false;
  const qulonglong Capacity = Kept->value(CapacityKey).toULongLong(&Number);
  return Number && Capacity > 0 ? static_cast<std::size_t>(Capacity) : Default;
}

void SetFrameLogCapacity(std::size_t Capacity) {
  if (const std::unique_ptr<QSettings> Kept = Settings()) Kept->setValue(CapacityKey, static_cast<qulonglong>(Capacity));
}

QByteArray SplitterState(const QString& Name) {
  const std::unique_ptr<QSettings> Kept = Settings();
  return Kept ? Kept->value(SplitterGroup + Name).toByteArray() : QByteArray();
}

void SetSplitterState(const QString& Name, const QByteArray& State) {
  if (const std::unique_ptr<QSettings> Kept = Settings()) Kept->setValue(SplitterGroup + Name, State);
}

}  // namespace board_settings
