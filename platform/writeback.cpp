/*
 * Asks the kernel to begin writing a byte range, where the platform offers that.
 */
#include "platform/writeback.h"

#include <fcntl.h>

void StartWriteback(int fd, qint64 offset, qint64 length)
{
    // To sync_file_range a length of 0 would mean everything up to the file's end.
    if (fd < 0 || length <= 0)
        return;
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(offset);
#endif
}
