#include "core/StartupTiming.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QAbstractItemView>
#include <chrono>

namespace StartupTiming {

namespace {

void append(const QByteArray &line)
{
    QFile log(qEnvironmentVariable("KALVET_STARTUP_LOG"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line + '\n');
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QAbstractItemView *list) : QObject(list), m_list(list) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After the paint and the flush to the screen that follows it in the same turn.
            QTimer::singleShot(0, this, [this] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                const int items = m_list->model() ? m_list->model()->rowCount() : 0;
                append("list-painted " + QByteArray::number(qint64(std::chrono::nanoseconds(now).count())) + ' '
                       + QByteArray::number(items));
                deleteLater();
            });
        }
        return false;
    }

private:
    QAbstractItemView *m_list;
};

} // namespace

bool enabled() { return qEnvironmentVariableIsSet("KALVET_STARTUP_LOG"); }

void splashWaited(qint64 milliseconds)
{
    if (enabled())
        append("splash-wait " + QByteArray::number(milliseconds));
}

void watchFirstPaint(QAbstractItemView *list)
{
    if (enabled() && list)
        list->viewport()->installEventFilter(new FirstPaint(list));
}

} // namespace StartupTiming
