// How the database layer's files reach the disk and leave it without holding the caller up.
#include "platform/dbinternal.h"

#include <QDir>
#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace db::detail {

namespace {

// Below this size a file is let go at once: freeing it costs next to nothing.
constexpr off_t kLargeFile = 1024 * 1024;

// Whether a handle is open on the file with this identity.
bool sameFile(int fd, const struct stat &file)
{
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// A handle this process has open on the file, or -1.
int openHandleOf(const QByteArray &path)
{
    struct stat file {};
    if (::stat(path.constData(), &file) != 0)
        return -1;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir))
            continue;
        if (sameFile(int(fd), file)) {
            found = int(fd);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Starting the writing can itself wait (a busy disk queue, blocks to allocate), so it is done on
// a thread of its own: the engine's thread only names the file. Made once and never destroyed, as
// its thread may still be at work when the program ends.
class WritebackStarter {
public:
    static WritebackStarter &instance()
    {
        static WritebackStarter *starter = new WritebackStarter;
        return *starter;
    }

    void request(const QByteArray &file)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_pending.contains(file))
                m_pending.append(file);
        }
        m_wake.notify_one();
    }

private:
    WritebackStarter()
    {
        std::thread([this] { run(); }).detach();
    }

    [[noreturn]] void run()
    {
        QByteArray lastFile;
        int lastFd = -1;
        for (;;) {
            QByteArray file;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_pending.isEmpty(); });
                file = m_pending.takeFirst();
            }
            // The handle found last time may have been closed (and its number reused) since.
            struct stat st {};
            if (file != lastFile || ::stat(file.constData(), &st) != 0 || !sameFile(lastFd, st)) {
                lastFile = file;
                lastFd = openHandleOf(file);
            }
            if (lastFd >= 0)
                ::sync_file_range(lastFd, 0, 0, SYNC_FILE_RANGE_WRITE);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    QList<QByteArray> m_pending;
};

} // namespace

HeldFile::HeldFile(const QString &path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}

HeldFile::~HeldFile()
{
    if (m_fd < 0)
        return;
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && st.st_size < kLargeFile)
        ::close(m_fd);
    else
        std::thread([fd = m_fd] { ::close(fd); }).detach();
}

EarlyWriteback::EarlyWriteback(sqlite3 *db, const QString &file) : m_db(db), m_file(QFile::encodeName(file))
{
    m_clock.start();
    sqlite3_progress_handler(m_db, 100, &EarlyWriteback::progress, this);
}

EarlyWriteback::~EarlyWriteback() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }

int EarlyWriteback::progress(void *self)
{
    auto *w = static_cast<EarlyWriteback *>(self);
    // Every 20 ms at most: enough to keep the disk busy, too seldom to cost anything.
    const qint64 now = w->m_clock.elapsed();
    if (now - w->m_lastStart >= 20) {
        w->m_lastStart = now;
        WritebackStarter::instance().request(w->m_file);
    }
    return 0;
}

} // namespace db::detail
