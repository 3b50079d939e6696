// The main program's start-up: the entry point and the start-up sequence, which see every layer.
#pragma once

// Runs the program: start-up, the main window's event loop, and the exit code.
int KalvetMain(int argc, char **argv);

// The start-up sequence: refuses a second instance, prepares the process-wide services under
// the splash window and shows the main window. Needs a running QApplication.
void Main();

// Always True here: the desktop's widgets need no registration.
bool InitializeCommonControls();

// Brings the main window (the top-level window whose caption starts with the product name) to
// the front; false when there is none.
bool ActivateMainWindow();
