/*
 * Saves the thread's core mask, pins the thread to one core per call and restores the mask on
 * destruction.
 */
#include "bench/core_round.h"

namespace velquor::bench {

TCoreRound::TCoreRound() {
  FKnown = sched_getaffinity(0, sizeof FAllowed, &FAllowed) == 0;
  if (!FKnown) return;
  for (int Core = 0; Core < CPU_SETSIZE; ++Core)
    if (CPU_ISSET(Core, &FAllowed)) FCores.push_back(Core);
}

TCoreRound::~TCoreRound() {
  if (FKnown && FCores.size() > 1) sched_setaffinity(0, sizeof FAllowed, &FAllowed);
}

void TCoreRound::Next() {
  if (FCores.size() < 2) return;
  cpu_set_t One;
  CPU_ZERO(&One);
  CPU_SET(FCores[FNext], &One);
  // With three cores, FNext goes 0, 1, 2, 0.
  FNext = (FNext + 1) % FCores.size();
  sched_setaffinity(0, sizeof One, &One);
}

}  // namespace velquor::bench
