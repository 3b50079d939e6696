// config.ini comes from the user's program folder: any bytes must read without harm, its values
// convert or raise, and writing a key must leave every other section as it read before.
#include "fuzzsupport.h"
#include "platform/ini.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QSet>

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kKey = QStringLiteral("UpdateHost");
const QString kValue = QStringLiteral("127.0.0.1:8080");

// The names of the sections in the file, as plain ASCII, other than the one the test writes.
QStringList otherSections(const QByteArray &data)
{
    QSet<QString> seen;
    QStringList names;
    for (QByteArray line : data.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith('[') || names.size() >= 8)
            continue;
        const qsizetype close = line.indexOf(']');
        const QByteArray name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
        bool ascii = true;
        for (char c : name)
            ascii = ascii && c >= 0x20 && c < 0x7f;
        const QString text = QString::fromLatin1(name);
        if (ascii && text.compare(kSection, Qt::CaseInsensitive) != 0 && !seen.contains(text.toLower())) {
            seen.insert(text.toLower());
            names.append(text);
        }
    }
    return names;
}

QString firstValue(const QStringList &entries, const QString &key)
{
    for (const QString &entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1);
    }
    return QString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = fuzz::writeScratchFile(QStringLiteral("config.ini"), data, size);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QStringList others = otherSections(bytes);
    QList<QStringList> before;
    for (const QString &name : others)
        before.append(ini::readSection(file, name));
    // Every value as the settings read it: a number or a truth value, or an error raised.
    for (const QString &entry : ini::readSection(file, kSection)) {
        const QString value = entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
        try {
            CLng(Val(value));
        } catch (const VbError &) {
        }
        try {
            CBool(QVariant(value));
        } catch (const VbError &) {
        }
    }

    QString error;
    fuzz::check(ini::writeKey(file, kSection, kKey, kValue, &error), "a valid key was refused");
    fuzz::check(firstValue(ini::readSection(file, kSection), kKey) == kValue, "the written key does not read back");
    for (qsizetype i = 0; i < others.size(); ++i)
        fuzz::check(ini::readSection(file, others[i]) == before[i], "writing a key changed another section");
    return 0;
}
