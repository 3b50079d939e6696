/*
 * Appends timing lines to a log file whose path doubles as the switch: while it is empty, the
 * notes and watches do nothing. One object filters the application's events until the watched list
 * has painted, another measures how late a timer runs until the list is loaded, and each is
 * removed once it has reported. The log has to be set before a watch is started, since the watch
 * functions test it when called.
 */
#include "core/StartupTiming.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace StartupTiming {

namespace {

QByteArray now()
{
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    return QByteArray::number(qint64(std::chrono::nanoseconds(t).count()));
}

QString &logPath()
{
    static QString path;
    return path;
}

void append(const QByteArray &line)
{
    // Opened and closed again for each line, so a reader can follow while the program runs; if the
    // file cannot be opened, the line is dropped.
    QFile log(logPath());
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line + '\n');
}

// Watches every paint until the first one of a list view's viewport inside the named widget.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QString &listName) : m_listName(listName) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_seen)
            return false;
        QAbstractItemView *view = listOf(watched);
        if (!view)
            return false;
        // Set at once, not in the timer's call: more paints may arrive before the filter is
        // removed, and each would add a line.
        m_seen = true;
        // After the paint and the flush to the screen that follows it in the same turn.
        QTimer::singleShot(0, this, [this, view = QPointer<QAbstractItemView>(view)] {
            // The view may be destroyed before the timer fires, which the QPointer shows as null;
            // then, or without a model, 0 items are noted.
            const int items = view && view->model() ? view->model()->rowCount() : 0;
            append("list-painted " + now() + ' ' + QByteArray::number(items));
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        });
        return false;
    }

private:
    QAbstractItemView *listOf(QObject *watched) const
    {
        auto *view = qobject_cast<QAbstractItemView *>(watched->parent());
        // A list's contents are painted on its viewport, a child of the view; this test turns away
        // its other children, such as scroll bars.
        if (!view || view->viewport() != watched)
            return nullptr;
        // The search starts above the view, so the name has to be that of an enclosing widget, not
        // the view's own.
        for (QObject *o = view->parent(); o; o = o->parent())
            if (o->objectName() == m_listName)
                return view;
        return nullptr;
    }

    QString m_listName;
    bool m_seen = false;
};

// A 5 ms timer that notes how late each of its ticks comes.
class StallWatch : public QObject {
public:
    StallWatch()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(kIntervalMs);
    }
    // Milliseconds, counting the time since the last tick.
    double longest()
    {
        // The timer cannot fire while the event loop is held up, so this extra tick counts a stall
        // still going on.
        tick();
        return m_longest;
    }

private:
    static constexpr int kIntervalMs = 5;
    void tick()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        // A tick 45 ms after the last one is 40 ms late; one that comes early gives a negative
        // number, which max discards.
        m_longest = std::max(m_longest, now - m_last - kIntervalMs);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

StallWatch *&stallWatch()
{
    static StallWatch *watch = nullptr;
    return watch;
}

} // namespace

void setLog(const QString &path) { logPath() = path; }

bool enabled() { return !logPath().isEmpty(); }

void splashWaited(qint64 milliseconds)
{
    if (enabled())
        append("splash-wait " + QByteArray::number(milliseconds));
}

void watchFirstPaint(const QString &listName)
{
    if (enabled() && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(new FirstPaint(listName));
}

void watchStalls()
{
    if (enabled() && QCoreApplication::instance() && !stallWatch())
        stallWatch() = new StallWatch;
}

void listLoaded(int items)
{
    if (!enabled())
        return;
    // The stall line first: the benchmark stops reading at the list-loaded line.
    if (StallWatch *watch = stallWatch()) {
        append("longest-stall " + QByteArray::number(watch->longest(), 'f', 1));
        delete watch;
        // Cleared so that a later load writes no stall line unless watchStalls has been called
        // again.
        stallWatch() = nullptr;
    }
    append("list-loaded " + now() + ' ' + QByteArray::number(items));
}

} // namespace StartupTiming
