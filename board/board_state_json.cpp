/*
 * Builds the board's state as one JSON object, with a helper for each nested part, and can give it
 * as a line of text. An address, mute state or program that has not been seen is null, and a
 * coefficient or register not written has no key, so a reader can tell both from a zero.
 */
#include "board/board_state_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

template <typename TValue>
QJsonObject NumberedObject(const std::map<int, TValue>& Values) {
  QJsonObject Object;
  // JSON keys are strings, so the index becomes decimal text. QJsonObject orders keys as text,
  // which puts "10" before "2"; readers should look them up by key.
  for (const auto& [Key, Value] : Values) Object.insert(QString::number(Key), static_cast<qint64>(Value));
  return Object;
}

QJsonValue ProgramJson(const std::optional<TProgramImage>& Program) {
  if (!Program) return QJsonValue(QJsonValue::Null);
  QJsonArray Words;
  // The wider type keeps words with the top bit set positive: 0xFFFFFFFF is written as 4294967295.
  for (std::uint32_t Word : Program->Words) Words.append(static_cast<qint64>(Word));
  return QJsonObject{{"start", static_cast<int>(Program->Start)}, {"words", Words}};
}

QJsonArray CodecsJson(const TBoardState& State) {
  QJsonArray Codecs;
  for (const auto& Registers : State.CodecRegisters) Codecs.append(QJsonObject{{"registers", NumberedObject(Registers)}});
  return Codecs;
}

QJsonArray ErrorsJson(const std::vector<TBoardError>& Errors) {
  QJsonArray Array;
  for (const TBoardError& Error : Errors)
    Array.append(QJsonObject{{"offset", static_cast<qint64>(Error.Offset)},
                             {"message", QString::fromStdString(Error.Message)}});
  return Array;
}

}  // namespace

QJsonObject BoardStateJson(const TBoardState& State) {
  QJsonObject Object;
  Object.insert("address", State.Address ? QJsonValue(static_cast<int>(*State.Address)) : QJsonValue(QJsonValue::Null));
  Object.insert("muted", State.Muted ? QJsonValue(*State.Muted) : QJsonValue(QJsonValue::Null));
  Object.insert("coefficients", NumberedObject(State.Coefficients));
  Object.insert("program", ProgramJson(State.Program));
  Object.insert("codecs", CodecsJson(State));
  Object.insert("frames", QJsonObject{{"command", static_cast<qint64>(State.CommandFrames)},
                                      {"codec", static_cast<qint64>(State.CodecFrames)},
                                      {"ignored", static_cast<qint64>(State.IgnoredFrames)}});
  Object.insert("errors", ErrorsJson(State.Errors));
  // The count stands apart from the array because the state may keep fewer errors than it counted.
  Object.insert("errorCount", static_cast<qint64>(State.ErrorCount));
  Object.insert("warnings", ErrorsJson(State.Warnings));
  Object.insert("warningCount", static_cast<qint64>(State.WarningCount));
  return Object;
}

QByteArray BoardStateJsonText(const TBoardState& State) {
  // Compact form has no line breaks of its own, so each state takes exactly one line.
  return QJsonDocument(BoardStateJson(State)).toJson(QJsonDocument::Compact) + '\n';
}
