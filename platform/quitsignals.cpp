/*
 * The two file-wide variables link the halves of the self-pipe: handler() has the write end,
 * drain() the read end and the callback. Because the callback runs from the event loop, it may
 * allocate, lock or use Qt, which a signal handler must not do.
 */
#include "platform/quitsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quitsignals {

namespace {

int s_pipe[2] = {-1, -1};
std::function<void(int)> s_onSignal;

// Async-signal-safe: one write, errno kept.
void handler(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &number, 1);
    errno = saved;
}

void drain()
{
    // The read end does not block, so the loop ends with -1 once the pipe is empty.
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(s_pipe[0], numbers, sizeof numbers);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (s_onSignal)
                s_onSignal(numbers[i]);
        }
    }
}

} // namespace

bool install(std::function<void(int)> onSignal)
{
    s_onSignal = std::move(onSignal);
    if (s_pipe[0] >= 0)
        return true;
    // O_NONBLOCK keeps a full pipe from stalling the handler and lets drain() finish.
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto *notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { drain(); });
    bool ok = true;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        // The call stands before "&& ok" so that one failure does not skip the remaining signals.
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    }
    return ok;
}

} // namespace quitsignals
