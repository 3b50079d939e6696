#include "core/StartupTiming.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace StartupTiming {

namespace {

QByteArray now()
{
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    return QByteArray::number(qint64(std::chrono::nanoseconds(t).count()));
}

void append(const QByteArray &line)
{
    QFile log(qEnvironmentVariable("KALVET_STARTUP_LOG"));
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
        m_seen = true;
        // After the paint and the flush to the screen that follows it in the same turn.
        QTimer::singleShot(0, this, [this, view = QPointer<QAbstractItemView>(view)] {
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
        if (!view || view->viewport() != watched)
            return nullptr;
        for (QObject *o = view->parent(); o; o = o->parent())
            if (o->objectName() == m_listName)
                return view;
        return nullptr;
    }

    QString m_listName;
    bool m_seen = false;
};

} // namespace

bool enabled() { return qEnvironmentVariableIsSet("KALVET_STARTUP_LOG"); }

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

void listLoaded(int items)
{
    if (enabled())
        append("list-loaded " + now() + ' ' + QByteArray::number(items));
}

} // namespace StartupTiming
