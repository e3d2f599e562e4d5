// Program entry of the mixer; everything it does is MixDemoMain's.
#include "app/mix_demo_main.h"

int main(int argc, char** argv) { return MixDemoMain(argc, argv); }
