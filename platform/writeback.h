// Early writing of a file that is being filled: the kernel is asked to start putting the
// pages written so far on disk while more arrive, so the flush that makes the file durable at
// the end waits only for the last part instead of the whole file.
#pragma once
#include <QtGlobal>

// Starts writing [offset, offset + length) of the open file descriptor to disk and returns at
// once. Failures are ignored: the final flush still writes everything.
void StartWriteback(int fd, qint64 offset, qint64 length);
