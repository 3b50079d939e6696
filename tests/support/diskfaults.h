// A failing disk for every WholeFileWriter of the test's process, put in place of the writers'
// system calls (SetWholeFileCalls).
#pragma once
#include <QtGlobal>

// Every writer fails with `err` (ENOSPC, EIO...) once it has written `bytesBeforeFailure` bytes, as
// a full or failing disk would; a negative value ends it.
void SetWholeFileWriteFault(qint64 bytesBeforeFailure, int err);
// The rename of every writer is refused with `err` (EXDEV, EBUSY), as for a file mounted onto its
// place; 0 ends it.
void SetWholeFileRenameFault(int err);
