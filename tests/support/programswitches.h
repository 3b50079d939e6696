// The program as tests and benchmarks start it: the shipped program reads no switch of its own,
// so they run a build of it (kalvet_under_test, copied into the program folder as `Kalvet`) that
// takes these from its environment before its start-up:
//   KALVET_BOX_LOG          boxes are answered with their default button and appended to this
//                           file (TestAnswerer), modal windows are closed (WindowAnswerer)
//   KALVET_SPLASH_MS        how long the splash screen stays, in milliseconds
//   KALVET_UPDATE_CHECK_MS  the update checks brought forward: "first" or "first,period" in ms
//   KALVET_STARTUP_LOG      the start-up's timing is written into this file (StartupTiming)
#pragma once
#include <QString>

void ApplyProgramSwitches();

// Puts the test build of the program into `folder` as its program `Kalvet`.
bool InstallTestProgram(const QString &folder);

// Makes `folder` a program folder of its own: a copy of the built one (KALVET_BIN_DIR) with the
// test build of the program in it.
bool MakeTestProgramFolder(const QString &folder);
