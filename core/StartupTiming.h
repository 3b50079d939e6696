// Start-up timing for a benchmark: once setLog has named a file, the start-up writes into
// it how long the splash held it ("splash-wait <ms>"), when the main window's item list was first
// on screen and with how many items ("list-painted <ns> <items>"), and when the window's load had
// put the whole category into the list ("list-loaded <ns> <items>"); times on the system's
// monotonic clock, which the benchmark reads too; with that last line, the longest time the event
// loop did not run while the window was made and loaded ("longest-stall <ms>", a timer measuring
// its own lateness). Without a file nothing is measured or written.
#pragma once
#include <QtGlobal>

class QString;

namespace StartupTiming {

void setLog(const QString &path);
bool enabled();
void splashWaited(qint64 milliseconds);
// Notes the end of the first paint of the list views inside the widget of that object name, once.
// Set before the window is made: it may first paint while it is still loading.
void watchFirstPaint(const QString &listName);
// Starts timing the event loop's stalls; listLoaded writes the longest.
void watchStalls();
void listLoaded(int items);

} // namespace StartupTiming
