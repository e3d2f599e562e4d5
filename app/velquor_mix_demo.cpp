// Program entry of the mixer; everything it does is MixDemoMain's.
#include "app/mix_demo_main.h"
#include "platform/running_mark.h"

int main(int argc, char** argv) {
  // The installer waits for the mixer to end before it replaces its files.
  platform::HoldRunningMark();
  return MixDemoMain(argc, argv);
}
