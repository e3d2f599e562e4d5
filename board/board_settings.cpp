#include "board/board_settings.h"

#include <QSettings>

namespace board_settings {

namespace {

constexpr const char* Organisation = "Velquor";
constexpr const char* Application = "Velquor Virtual Board";
constexpr const char* CapacityKey = "frameLog/capacity";
const QString SplitterGroup = "splitters/";

QSettings Settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, Organisation, Application); }

}  // namespace

std::size_t FrameLogCapacity(std::size_t Default) {
  bool Number = false;
  const qulonglong Kept = Settings().value(CapacityKey).toULongLong(&Number);
  return Number && Kept > 0 ? static_cast<std::size_t>(Kept) : Default;
}

void SetFrameLogCapacity(std::size_t Capacity) { Settings().setValue(CapacityKey, static_cast<qulonglong>(Capacity)); }

QByteArray SplitterState(const QString& Name) { return Settings().value(SplitterGroup + Name).toByteArray(); }

void SetSplitterState(const QString& Name, const QByteArray& State) { Settings().setValue(SplitterGroup + Name, State); }

}  // namespace board_settings
