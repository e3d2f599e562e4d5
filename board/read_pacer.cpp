/*
 * Turns elapsed time into a fractional byte credit. Allowance and UntilNextByte both bring it up
 * to date through Refill before answering, and Spend lowers it.
 */
#include "board/read_pacer.h"

#include <algorithm>

TReadPacer::TReadPacer(std::size_t Burst, TClock::time_point Now)
    : FBurst(static_cast<double>(Burst)), FCredit(static_cast<double>(Burst)), FLast(Now) {}

void TReadPacer::Refill(TClock::time_point Now) {
  if (Now <= FLast) return;
  const double Seconds = std::chrono::duration<double>(Now - FLast).count();
  FCredit += Seconds * BytesPerSecond;
  // With no credit left, 1 ms adds 11.52 bytes: after a wait all of it stays, otherwise it is cut
  // to the burst.
  if (!FHeldBack) FCredit = std::min(FBurst, FCredit);
  FHeldBack = false;
  FLast = Now;
}

std::size_t TReadPacer::Allowance(TClock::time_point Now) {
  Refill(Now);
  return static_cast<std::size_t>(FCredit);
}

void TReadPacer::Spend(std::size_t Bytes) { FCredit = std::max(0.0, FCredit - static_cast<double>(Bytes)); }

TReadPacer::TClock::duration TReadPacer::UntilNextByte(TClock::time_point Now) {
  Refill(Now);
  if (FCredit >= 1.0) return TClock::duration::zero();
  FHeldBack = true;
  const std::chrono::duration<double> Wait((1.0 - FCredit) / BytesPerSecond);
  // Rounded up, so that the wait does not end just short of a whole byte.
  return std::chrono::ceil<TClock::duration>(Wait);
}
