// Tells several observers of the board model what one would be told: the
// live board's trace and its window's frame log both follow the stream.
// Plain C++.
#pragma once

#include <vector>

#include "board/board_model.h"

class TObserverFan : public TBoardObserver {
public:
  // Observer is not owned and must outlive the fan; nullptr is skipped.
  void Add(TBoardObserver* Observer) {
    if (Observer) FObservers.push_back(Observer);
  }
  bool Empty() const { return FObservers.empty(); }
  void OnFrame(std::uint64_t Offset, const std::string& Description) override {
    for (TBoardObserver* Observer : FObservers) Observer->OnFrame(Offset, Description);
  }
  void OnError(const TBoardError& Error) override {
    for (TBoardObserver* Observer : FObservers) Observer->OnError(Error);
  }
  void OnWarning(const TBoardError& Warning) override {
    for (TBoardObserver* Observer : FObservers) Observer->OnWarning(Warning);
  }

private:
  std::vector<TBoardObserver*> FObservers;
};
