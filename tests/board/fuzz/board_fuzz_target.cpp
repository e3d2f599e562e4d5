// libFuzzer target for the board's decoder and model: any bytes, fed whole,
// in pieces whose sizes the input itself chooses, and one byte at a time
// (which never leaves a whole frame for the decoder to take at once), must
// leave the same state, with everything the model keeps within its bounds. A crash, a
// hang, unbounded memory or a difference between the two runs is a finding.
// Built by script/fuzz with clang, over the plain C++ sources of the board.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/board_model.h"
#include "board/board_report.h"

namespace {

// Formats every event as the trace would, so the text paths are fuzzed too.
class TraceText : public TBoardObserver {
public:
  void OnFrame(std::uint64_t Offset, const std::string& Description) override {
    Log += board_report::FrameLine(Offset, Description);
    Trim();
  }
  void OnError(const TBoardError& Error) override {
    Log += board_report::ErrorLine(Error);
    Trim();
  }
  std::string Log;

private:
  // Keep a hash of the text, not all of it.
  void Trim() {
    for (char C : Log) Hash = Hash * 131 + static_cast<unsigned char>(C);
    Log.clear();
  }

public:
  std::uint64_t Hash = 0;
};

void Require(bool Holds) {
  if (!Holds) std::abort();
}

bool SameState(const TBoardState& A, const TBoardState& B) {
  if (A.Program.has_value() != B.Program.has_value()) return false;
  if (A.Program && (A.Program->Start != B.Program->Start || A.Program->Words != B.Program->Words)) return false;
  if (A.Errors.size() != B.Errors.size()) return false;
  for (std::size_t i = 0; i < A.Errors.size(); ++i)
    if (A.Errors[i].Offset != B.Errors[i].Offset || A.Errors[i].Message != B.Errors[i].Message) return false;
  return A.Address == B.Address && A.Muted == B.Muted && A.CoefficientValue == B.CoefficientValue &&
         A.Coefficients == B.Coefficients && A.CodecRegisters == B.CodecRegisters &&
         A.CommandFrames == B.CommandFrames && A.CodecFrames == B.CodecFrames && A.ErrorCount == B.ErrorCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Stream(reinterpret_cast<const char*>(Data), Size);

  TBoardModel Whole;
  TraceText WholeTrace;
  Whole.SetObserver(&WholeTrace);
  Whole.Feed(Stream);
  Whole.Finish();

  TBoardModel Pieces;
  TraceText PiecesTrace;
  Pieces.SetObserver(&PiecesTrace);
  for (std::size_t At = 0, Step = 0; At < Size; ++Step) {
    const std::size_t Piece = 1 + (Data[(At + Step) % Size] % 17);
    Pieces.Feed(Stream.substr(At, Piece));
    At += Piece;
  }
  Pieces.Finish();

  TBoardModel Bytes;
  TraceText BytesTrace;
  Bytes.SetObserver(&BytesTrace);
  for (std::size_t At = 0; At < Size; ++At) Bytes.Feed(Stream.substr(At, 1));
  Bytes.Finish();

  const TBoardState& State = Whole.State();
  Require(SameState(State, Pieces.State()));
  Require(SameState(State, Bytes.State()));
  Require(WholeTrace.Hash == PiecesTrace.Hash);
  Require(WholeTrace.Hash == BytesTrace.Hash);
  Require(State.Errors.size() <= TBoardState::MaxStoredErrors);
  Require(!State.Program || State.Program->Words.size() <= TBoardState::MaxProgramWords);
  Require(State.CommandFrames + State.CodecFrames + State.ErrorCount <= Size + 1);
  Require(!board_report::StateReport(State).empty());
  return 0;
}
