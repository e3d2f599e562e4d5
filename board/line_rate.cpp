#include "board/line_rate.h"

void TLineRate::Sample(std::int64_t Ms, std::uint64_t Frames, std::uint64_t Bytes) {
  FSamples.push_back({Ms, Frames, Bytes});
  // Keep the newest sample at least a second old, as the base of the window.
  while (FSamples.size() > 2 && Ms - FSamples[1].Ms >= WindowMs) FSamples.pop_front();
}

double TLineRate::PerSecond(std::uint64_t TSample::*Field) const {
  if (FSamples.size() < 2) return 0.0;
  const TSample& Newest = FSamples.back();
  const TSample& Base = FSamples.front();
  const std::int64_t Span = Newest.Ms - Base.Ms;
  if (Span <= 0) return 0.0;
  // What came in the last second: the base is at most a little over a second
  // old; scale what came since it to one second.
  return static_cast<double>(Newest.*Field - Base.*Field) * 1000.0 / static_cast<double>(Span);
}

double TLineRate::FramesPerSecond() const { return PerSecond(&TSample::Frames); }

double TLineRate::BytesPerSecond() const { return PerSecond(&TSample::Bytes); }
