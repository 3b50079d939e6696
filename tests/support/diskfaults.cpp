/*
 * Swaps the writers' write and rename calls for ones that fail on demand. Both setters store into
 * the shared Faults and then call putInPlace, which installs the replacements or, once neither
 * fault is set, passes an empty set of calls. The replacements read Faults at the moment they are
 * called.
 */
#include "support/diskfaults.h"

#include "platform/fs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {
struct Faults {
    qint64 writeAfter = -1;
    int writeErr = 0;
    int renameErr = 0;
};
Faults &faults()
{
    static Faults f;
    return f;
}

void putInPlace()
{
    const Faults &f = faults();
    if (f.writeAfter < 0 && f.renameErr == 0) {
        SetWholeFileCalls({});
        return;
    }
    WholeFileCalls calls;
    calls.write = [](int fd, const char *data, size_t size, qint64 offset) -> ssize_t {
        const Faults &now = faults();
        if (now.writeAfter < 0)
            return ::write(fd, data, size);
        if (offset >= now.writeAfter) {
            errno = now.writeErr;
            return -1;
        }
        // Cut short at the limit: with writeAfter 10, 8 bytes at offset 6 become 4, and the next
        // write, at offset 10, fails.
        return ::write(fd, data, std::min(size, size_t(now.writeAfter - offset)));
    };
    calls.rename = [](const char *from, const char *to) {
        if (const int err = faults().renameErr) {
            errno = err;
            return -1;
        }
        return ::rename(from, to);
    };
    SetWholeFileCalls(std::move(calls));
}
} // namespace

void SetWholeFileWriteFault(qint64 bytesBeforeFailure, int err)
{
    faults().writeAfter = bytesBeforeFailure;
    faults().writeErr = err;
    putInPlace();
}

void SetWholeFileRenameFault(int err)
{
    faults().renameErr = err;
    putInPlace();
}
