// Where a window program's words on the command line go. On Windows the mixer
// is a window program, which gets no console: started from a command prompt,
// its --help and --version would print nothing. UseParentConsole points the
// standard output and error that have nowhere to go at the console of the
// program that started it (the command prompt), when there is one; output
// that is redirected (to a file, a pipe) stays where it goes. On other systems
// a program always has its standard streams, and nothing changes.
#pragma once

// Call before printing; any number of times.
void UseParentConsole();
