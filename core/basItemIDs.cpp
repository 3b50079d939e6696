// Item IDs and category keys.
#include "core/Globals.h"
#include "core/basDatabaseItems.h"

#include <QMutex>
#include <QSet>
#include <QUuid>

namespace {

std::function<QDateTime()> &idClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// IDs this process handed out: an item editor holds its new ID until it saves, so the table alone
// does not know every ID in use.
QSet<QString> &issuedIDs()
{
    static QSet<QString> ids;
    return ids;
}

bool idInUse(const QString &id)
{
    if (issuedIDs().contains(id))
        return true;
    if (!g.oConnection || !g.oConnection->isOpen())
        return false;
    return !g.oConnection->scalar(QStringLiteral("SELECT 1 FROM [Documents] WHERE [ID]=? LIMIT 1;"), {id}).isNull();
}

QString composeID(bool noPrefix, const QDate &day, qint64 hundredths)
{
    return (noPrefix ? QString() : QStringLiteral("<ID>")) + day.toString(QStringLiteral("yyyyMMdd"))
           + QStringLiteral("%1").arg(hundredths, 7, 10, QLatin1Char('0'));
}

} // namespace

void SetItemIDClock(std::function<QDateTime()> clock)
{
    idClock() = std::move(clock);
    issuedIDs().clear();
}

QString GenerateTimeStampID(int length, bool noPrefix)
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QDateTime now = idClock() ? idClock()() : QDateTime::currentDateTime();
    // A fixed-width code of hundredths: every moment gives its own code (a shortest-form number
    // with its point removed makes 3600.5 s and 36005 s look alike), and a taken code steps on.
    qint64 code = now.time().msecsSinceStartOfDay() / 10;
    QString id = composeID(noPrefix, now.date(), code).left(qMax(0, length));
    try {
        for (int step = 0; step < 100000 && idInUse(id); ++step) {
            const QString next = composeID(noPrefix, now.date(), ++code).left(qMax(0, length));
            if (next == id)
                break; // cut too short to tell moments apart
            id = next;
        }
    } catch (const VbError &) {
        // The table could not be asked: the ID stands as made.
    }
    issuedIDs().insert(id);
    return id;
}

QString GenerateID(int length)
{
    try {
        const QUuid uuid = QUuid::createUuid();
        if (uuid.isNull())
            return GenerateTimeStampID(length, false);
        return uuid.toString(QUuid::WithoutBraces).toUpper().remove(QLatin1Char('-')).left(qMax(0, length));
    } catch (...) {
        return QString();
    }
}
