// Takes the calling thread round the cores it may run on, one core at a
// time, so that the pairs of a paired ratio are measured on every core and
// not on whichever core the scheduler picked at the start.
//
// On a virtual machine a core's speed at a given moment depends on what the
// host runs beside it (the other thread of the host's core), and a figure
// and its floor do not suffer alike: the board's decoder, which keeps the
// core's units busy, loses far more than a memchr scan. A run that stayed on
// one core would report that core's state for the whole run; going round
// the cores, each run sees the machine as a whole.
#pragma once

#include <sched.h>
#include <vector>

namespace velquor::bench {

class TCoreRound {
public:
  // Notes the cores the calling thread may use now.
  TCoreRound();
  // Gives the calling thread back all the cores it had.
  ~TCoreRound();
  TCoreRound(const TCoreRound&) = delete;
  TCoreRound& operator=(const TCoreRound&) = delete;

  // Moves the calling thread to the next of its cores (the first after the
  // last). Without a set of cores to go round (one core, or the system would
  // not tell), the thread stays where the scheduler puts it.
  void Next();

private:
  cpu_set_t FAllowed{};
  bool FKnown = false;
  std::vector<int> FCores;
  std::size_t FNext = 0;
};

}  // namespace velquor::bench
