/*
 * Turns the board model's callbacks for frames, errors and warnings into a bounded queue of
 * entries, numbered in the order they are added. Entries leave from the front only, so entry N
 * stands at index N - Dropped(), and the views count on this too. A value frame is logged as a
 * coefficient and may change kind when its index frame comes.
 */
#include "board/frame_log.h"

#include <algorithm>

#include "board/board_roles.h"

namespace {

TLogKind KindOf(const TFrameFacts& Facts) {
  using TKind = TFrameFacts::TKind;
  switch (Facts.Kind) {
    case TKind::Mute: return TLogKind::Mute;
    case TKind::CoefficientValue: return TLogKind::Coefficient;
    // The range is half open: the index FirstMonitorSource + MonitorSourceCount is already an
    // ordinary coefficient.
    case TKind::Coefficient:
      return Facts.Index >= board_roles::FirstMonitorSource &&
                     Facts.Index < board_roles::FirstMonitorSource + board_roles::MonitorSourceCount
                 ? TLogKind::Selector
                 : TLogKind::Coefficient;
    case TKind::ProgramLoad: return TLogKind::Program;
    case TKind::Codec: return TLogKind::Codec;
    case TKind::Ignored: return TLogKind::Other;
  }
  return TLogKind::Other;
}

}  // namespace

const char* LogKindName(TLogKind Kind) {
  switch (Kind) {
    case TLogKind::Coefficient: return "coefficients";
    case TLogKind::Selector: return "selectors";
    case TLogKind::Mute: return "mute";
    case TLogKind::Program: return "program";
    case TLogKind::Codec: return "codec";
    case TLogKind::Error: return "errors";
    case TLogKind::Other: return "other devices";
  }
  return "";
}

TFrameLog::TFrameLog(const TBoardModel& Model, const TStreamBytes& Bytes, std::size_t Capacity)
    : FModel(Model), FBytes(Bytes), FCapacity(std::clamp(Capacity, MinCapacity, MaxCapacity)) {}

void TFrameLog::SetCapacity(std::size_t Capacity) {
  FCapacity = std::clamp(Capacity, MinCapacity, MaxCapacity);
  while (FEntries.size() > FCapacity) FEntries.pop_front();
}

// The views notice a clear by the added count falling. FValueEntry must go as well, or the next
// index frame would relabel an entry by its old number.
void TFrameLog::Clear() {
  FEntries.clear();
  FAdded = 0;
  FRelabelled = 0;
  FValueEntry = 0;
}

void TFrameLog::Add(TLogEntry Entry) {
  // Testing for equality is enough, since SetCapacity trims at once and entries come one at a
  // time.
  if (FEntries.size() == FCapacity) FEntries.pop_front();
  FEntries.push_back(std::move(Entry));
  ++FAdded;
}

void TFrameLog::OnFrame(std::uint64_t Offset, const std::string& Description) {
  const TFrameFacts& Facts = FModel.ToldFrame();
  TLogEntry Entry;
  Entry.Kind = KindOf(Facts);
  Entry.TimeNs = FBytes.TimeNs(Offset);
  Entry.Offset = Offset;
  Entry.Length = Facts.Length;
  Entry.Text = Description;
  if (Facts.Kind == TFrameFacts::TKind::Coefficient && FValueEntry != 0) {
    // The value frame before belongs to this coefficient: it shows with it.
    const std::uint64_t Number = FValueEntry - 1;
    // Without this test the subtraction below would wrap for an entry already let go. With number
    // 41 and 10 dropped, the entry is at index 31.
    if (Number >= Dropped()) {
      TLogEntry& Value = FEntries[static_cast<std::size_t>(Number - Dropped())];
      if (Value.Kind != Entry.Kind) {
        Value.Kind = Entry.Kind;
        FRelabelled = Number + 1;
      }
    }
  }
  // Must come before Add, which raises FAdded: the new entry's number is FAdded as it stands here.
  // Errors and warnings leave FValueEntry alone, so one between the two frames does not part them.
  FValueEntry = Facts.Kind == TFrameFacts::TKind::CoefficientValue ? FAdded + 1 : 0;
  Add(std::move(Entry));
}

void TFrameLog::OnError(const TBoardError& Error) {
  TLogEntry Entry;
  Entry.Kind = TLogKind::Error;
  Entry.TimeNs = FBytes.TimeNs(Error.Offset);
  Entry.Offset = Error.Offset;
  Entry.Text = "error: " + Error.Message;
  Add(std::move(Entry));
}

void TFrameLog::OnWarning(const TBoardError& Warning) {
  TLogEntry Entry;
  Entry.Kind = TLogKind::Error;
  Entry.Warning = true;
  Entry.TimeNs = FBytes.TimeNs(Warning.Offset);
  Entry.Offset = Warning.Offset;
  Entry.Text = "warning: " + Warning.Message;
  Add(std::move(Entry));
}
