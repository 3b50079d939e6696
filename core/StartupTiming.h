// Start-up timing for a benchmark: when KALVET_STARTUP_LOG names a file, the start-up writes into
// it how long the splash held it ("splash-wait <ms>") and when the main window's item list was
// first on screen and with how many items ("list-painted <ns> <items>", the system's monotonic
// clock, which the benchmark reads too). Without the variable nothing is measured or written.
#pragma once
#include <QtGlobal>

class QAbstractItemView;

namespace StartupTiming {

bool enabled();
void splashWaited(qint64 milliseconds);
// Notes the end of the first paint of a list view, once.
void watchFirstPaint(QAbstractItemView *list);

} // namespace StartupTiming
