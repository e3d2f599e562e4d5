/*
 * Writes the JSON texts that pages receive. The hello message works out labels and scale marks
 * from the mixer's own gain constants, so they change together with the mixer. The state message
 * is a full snapshot rather than a difference, so a page that missed an earlier one can still show
 * the mixer correctly.
 */
#include "remote/remote_messages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>

namespace {

// The strips as the window names them, left to right.
constexpr std::array<const char*, kMixerOutputCount> kStripNames = {"Ch. 1", "Ch. 2", "Ch. 3", "Ch. 4", "Sum",
                                                                    "Monitor"};
// The dB scale's marks beside each fader; 0 is unity.
constexpr std::array<int, 8> kScaleMarks = {12, 6, 0, -6, -12, -24, -40, -60};

// A missing board shares the final return with any value outside the enumeration. There is no
// default label, so compilers can warn when a kind is added.
const char* LinkKind(TLinkState::TKind Kind) {
  switch (Kind) {
    case TLinkState::TKind::Open:
      return "open";
    case TLinkState::TKind::Lost:
      return "lost";
    case TLinkState::TKind::NoBoard:
      break;
  }
  return "noboard";
}

std::string Compact(const QJsonObject& Object) {
  return QJsonDocument(Object).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

QString RemoteGainText(int Position) {
  QString text = LevelLabel(LevelOfPosition(Position), QStringLiteral("."));
  // "6.0 dB" becomes "+6.0 dB", while "-24.0 dB" and "0.0 dB" stay as they are.
  if (!text.startsWith(QLatin1Char('-')) && !text.startsWith(QLatin1String("0.0 "))) text.prepend(QLatin1Char('+'));
  return text;
}

std::string RemoteHelloMessage(TSurfaceId You) {
  QJsonArray names;
  for (const char* name : kStripNames) names.append(QString::fromLatin1(name));
  QJsonArray labels;
  // Both ends are included, so the array has one label more than the difference between them, and
  // its first entry belongs to kSliderPositionMin.
  for (int position = kSliderPositionMin; position <= kSliderPositionMax; ++position) {
    labels.append(RemoteGainText(position));
  }
  QJsonArray marks;
  for (int db : kScaleMarks) {
    // Counts down from the loudest end: a mark at kGainDbMax would stand at 0, and each dB below
    // it adds the same number of positions.
    const double position = (kGainDbMax - db) / kGainDbSpan * (kSliderPositionMax - kSliderPositionMin);
    marks.append(QJsonObject{{"db", db}, {"pos", position}});
  }
  return Compact(QJsonObject{
      {"type", "hello"},
      {"you", You},
      {"names", names},
      {"labels", labels},
      {"marks", marks},
      {"positionsPerDb", (kSliderPositionMax - kSliderPositionMin) / kGainDbSpan},
      {"unity", kStartupPosition},
      {"max", kSliderPositionMax},
  });
}

std::string RemoteStateMessage(const TRemoteView& View) {
  QJsonArray positions;
  QJsonArray from;
  // Both arrays follow the order of the mixer's outputs, as the names in the hello message do, so
  // one index means the same strip in all three.
  for (std::size_t i = 0; i < kMixerOutputCount; ++i) {
    positions.append(View.Step.State.Positions[i]);
    from.append(View.Step.FaderFrom[i]);
  }
  return Compact(QJsonObject{
      {"type", "state"},
      {"faders", positions},
      {"from", from},
      {"monitor", View.Step.State.MonitorSource},
      {"muted", View.Step.State.Muted},
      {"link", QJsonObject{{"kind", LinkKind(View.Link.Kind)}, {"port", View.Link.PortNumber},
                           {"reason", View.Link.Reason}}},
      {"scene", View.SceneName},
      {"modified", View.SceneModified},
  });
}

std::string RemoteReloadedMessage(TSurfaceId From) {
  return Compact(QJsonObject{{"type", "reloaded"}, {"from", From}});
}
