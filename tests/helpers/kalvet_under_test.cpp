// The program as tests and benchmarks run it: the shipped program with the test switches of
// support/programswitches.h read before its start-up.
#include "app/basMain.h"
#include "support/programswitches.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(ApplyProgramSwitches)

int main(int argc, char **argv) { return KalvetMain(argc, argv); }
