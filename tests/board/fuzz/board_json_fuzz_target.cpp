// libFuzzer target for the board's JSON: any bytes are decoded by the board
// model, and the final state written as JSON must parse back to the same
// object, valid and complete, with its counts those of the state. Built by
// script/fuzz with clang over the board's sources and Qt Core.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tests/support/fuzz_require.h"
#include "board/board_model.h"
#include "board/board_state_json.h"

namespace {

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TBoardModel Model;
  Model.Feed(std::string_view(reinterpret_cast<const char*>(Data), Size));
  Model.Finish();
  const TBoardState& State = Model.State();
  const QJsonObject Written = BoardStateJson(State);
  const QByteArray Text = QJsonDocument(Written).toJson(QJsonDocument::Compact);
  QJsonParseError Problem;
  const QJsonDocument Read = QJsonDocument::fromJson(Text, &Problem);
  VELQUOR_FUZZ_REQUIRE(Problem.error == QJsonParseError::NoError && Read.isObject());
  const QJsonObject Back = Read.object();
  VELQUOR_FUZZ_REQUIRE(Back == Written);
  VELQUOR_FUZZ_REQUIRE(Back["errorCount"].toInteger() == static_cast<qint64>(State.ErrorCount));
  VELQUOR_FUZZ_REQUIRE(Back["errors"].toArray().size() == static_cast<qsizetype>(State.Errors.size()));
  VELQUOR_FUZZ_REQUIRE(Back["frames"].toObject()["command"].toInteger() == static_cast<qint64>(State.CommandFrames));
  VELQUOR_FUZZ_REQUIRE(Back["frames"].toObject()["codec"].toInteger() == static_cast<qint64>(State.CodecFrames));
  VELQUOR_FUZZ_REQUIRE(Back["coefficients"].toObject().size() == static_cast<qsizetype>(State.Coefficients.size()));
  VELQUOR_FUZZ_REQUIRE(Back["program"].isNull() == !State.Program.has_value());
  return 0;
}
