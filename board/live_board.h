// The board with a window: the virtual board on a pseudo-terminal, or, with
// --tap, the same decoding between the mixer's pseudo-terminal and a real
// board's line. Prints the device the mixer should open as the first line,
// decodes what the mixer sends into the model (window, --trace), forwards it
// to the real board and back when tapping, and records either direction.
// Runs until the window is closed or SIGINT, SIGTERM or SIGHUP; returns one of the
// BoardExit statuses. Qt Widgets.
#pragma once

#include "board/board_options.h"

int RunLiveBoard(int argc, char** argv, const TBoardOptions& Options);
