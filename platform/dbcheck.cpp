// The structure check of a database file on a worker thread. It reads the whole file, which for a
// catalogue of a gigabyte takes longer than a start may wait; it holds a read lock all that time,
// so it gives way to the program's own writes (see yieldChecksOf).
#include "platform/db.h"
#include "platform/dbinternal.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <mutex>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace db {

struct BackgroundCheck::State {
    QString file;
    std::mutex mutex;
    sqlite3 *db = nullptr; // while the check runs
    bool cancelled = false;
    bool finished = false;
    bool reporting = false; // the result is on its way to the receiver's thread
    std::thread thread;

    // Stops the engine's work; the thread then ends on its own.
    void interrupt()
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        if (db)
            sqlite3_interrupt(db);
    }
};

namespace {

std::mutex s_runningMutex;
std::vector<std::weak_ptr<BackgroundCheck::State>> s_running;

// The check reads the whole file: it takes the processor and the disk only when the program's own
// work leaves them idle.
void yieldToTheProgram()
{
    const pid_t thread = pid_t(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, id_t(thread), 19);
    constexpr int kWhoProcess = 1, kClassIdle = 3, kClassShift = 13;
    ::syscall(SYS_ioprio_set, kWhoProcess, thread, kClassIdle << kClassShift);
}

void enlist(const std::shared_ptr<BackgroundCheck::State> &state)
{
    std::lock_guard<std::mutex> lock(s_runningMutex);
    std::erase_if(s_running, [](const auto &weak) { return weak.expired(); });
    s_running.push_back(state);
}

// Stops every check and waits for its thread: run as the application object goes, so that no
// thread is left to hand a result to it.
void stopAllChecks()
{
    std::vector<std::shared_ptr<BackgroundCheck::State>> running;
    {
        std::lock_guard<std::mutex> lock(s_runningMutex);
        for (const auto &weak : s_running) {
            if (auto state = weak.lock())
                running.push_back(state);
        }
    }
    for (const auto &state : running) {
        state->interrupt();
        if (state->thread.joinable() && state->thread.get_id() != std::this_thread::get_id())
            state->thread.join();
    }
}

void stopAllChecksWithTheApplication()
{
    static QCoreApplication *registeredWith = nullptr;
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app != registeredWith) {
        qAddPostRoutine(stopAllChecks);
        registeredWith = app;
    }
}

} // namespace

namespace detail {

void yieldChecksOf(const QString &file)
{
    std::vector<std::shared_ptr<BackgroundCheck::State>> found;
    {
        std::lock_guard<std::mutex> lock(s_runningMutex);
        for (const auto &weak : s_running) {
            if (auto state = weak.lock(); state && state->file == file)
                found.push_back(state);
        }
    }
    for (const auto &state : found)
        state->interrupt();
}

} // namespace detail

std::shared_ptr<BackgroundCheck> BackgroundCheck::start(const QString &path, QObject *context, Done done)
{
    stopAllChecksWithTheApplication();
    std::shared_ptr<BackgroundCheck> check(new BackgroundCheck);
    auto state = std::make_shared<State>();
    state->file = detail::resolveFile(path);
    check->m_state = state;
    enlist(state);
    // The caller keeps the context alive until the check has finished or been cancelled.
    QObject *receiver = context;
    std::weak_ptr<State> weak = state;
    state->thread = std::thread([weak, receiver, done = std::move(done)] {
        yieldToTheProgram();
        QString file;
        {
            auto s = weak.lock();
            if (!s)
                return;
            file = s->file;
        }
        sqlite3 *db = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
        QString problem;
        bool ran = false;
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            {
                auto s = weak.lock();
                if (!s)
                    return (void)sqlite3_close_v2(db);
                std::lock_guard<std::mutex> lock(s->mutex);
                if (!s->cancelled)
                    s->db = db;
            }
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1);", -1, &st, nullptr) == SQLITE_OK) {
                const int step = sqlite3_step(st);
                if (step == SQLITE_ROW) {
                    problem = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                    ran = true;
                } else if ((sqlite3_errcode(db) & 0xff) == SQLITE_CORRUPT
                           || (sqlite3_errcode(db) & 0xff) == SQLITE_NOTADB) {
                    problem = QString::fromUtf8(sqlite3_errmsg(db));
                    ran = true;
                }
            }
            sqlite3_finalize(st);
        }
        if (auto s = weak.lock()) {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->db = nullptr;
            ran = ran && !s->cancelled;
            // A result to hand over keeps the check running from here on: there is no moment in
            // which it has ended and its finding has not yet been sent.
            s->reporting = ran && receiver;
            s->finished = true;
        }
        sqlite3_close_v2(db);
        // An interrupted or unreadable check says nothing: the backup checks its copy anyway.
        if (!ran)
            return;
        problem = detail::firstComplaint(problem);
        if (!receiver)
            return;
        auto s = weak.lock();
        if (!s)
            return;
        // Handed over under the lock: a cancel either comes first and nothing is sent, or after,
        // and the result is dropped on arrival.
        std::lock_guard<std::mutex> lock(s->mutex);
        if (s->cancelled) {
            s->reporting = false;
            return;
        }
        QMetaObject::invokeMethod(
            receiver,
            [weak, done, problem] {
                auto s = weak.lock();
                if (s && !s->cancelled && done)
                    done(problem);
                if (s) {
                    std::lock_guard<std::mutex> lock(s->mutex);
                    s->reporting = false;
                }
            },
            Qt::QueuedConnection);
    });
    return check;
}

BackgroundCheck::~BackgroundCheck() { cancel(); }

void BackgroundCheck::cancel()
{
    if (!m_state)
        return;
    m_state->interrupt();
    if (m_state->thread.joinable() && m_state->thread.get_id() != std::this_thread::get_id())
        m_state->thread.join();
}

bool BackgroundCheck::isRunning() const
{
    if (!m_state)
        return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return !m_state->cancelled && (!m_state->finished || m_state->reporting);
}

} // namespace db
