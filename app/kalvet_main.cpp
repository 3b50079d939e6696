/*
 * Hands the process's arguments to KalvetMain and returns its exit code.
 */
#include "app/basMain.h"

int main(int argc, char **argv) { return KalvetMain(argc, argv); }
