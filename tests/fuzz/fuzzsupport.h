// What every fuzz target shares: the application object the readers expect, a scratch folder for
// readers that take a file name, and a way to stop the run when a reader breaks its promise.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Creates the application object once, headless, as the program has one whenever it reads.
void startApplication();

// Writes exactly these bytes to `name` in this process's scratch folder; returns its path.
QString writeScratchFile(const QString &name, const uint8_t *data, size_t size);
QString scratchFolder();

// Stops the run as a crash, so the fuzzer keeps the input that broke the promise.
[[noreturn]] void fail(const char *what);
inline void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

} // namespace fuzz
