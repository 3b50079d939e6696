// The main program's start-up sequence.
#pragma once

// Runs the program: start-up, the main window's event loop, and the exit code.
int KalvetMain(int argc, char **argv);
