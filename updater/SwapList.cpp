#include "updater/SwapList.h"

#include <QSet>

namespace {
bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

bool readNumber(const QByteArray &text, quint64 *value)
{
    bool ok = false;
    *value = text.toULongLong(&ok, 10);
    return ok;
}
} // namespace

QByteArray SwapListText(const QList<SwapEntry> &entries)
{
    QByteArray text;
    for (const SwapEntry &e : entries)
        text += (e.isNew ? "new\t" : "replaced\t") + QByteArray::number(e.device) + ':' + QByteArray::number(e.inode)
                + '\t' + e.name.toUtf8() + '\n';
    return text + "end\t" + QByteArray::number(entries.size()) + '\n';
}

bool ParseSwapList(const QByteArray &text, QList<SwapEntry> *entries)
{
    entries->clear();
    if (!text.endsWith('\n'))
        return false;
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // the empty piece after the last LF
    if (lines.isEmpty())
        return false;
    QList<SwapEntry> parsed;
    QSet<QString> names;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() != 3 || (fields[0] != "replaced" && fields[0] != "new"))
            return false;
        const QList<QByteArray> identity = fields[1].split(':');
        SwapEntry e;
        e.isNew = fields[0] == "new";
        if (identity.size() != 2 || !readNumber(identity[0], &e.device) || !readNumber(identity[1], &e.inode))
            return false;
        e.name = QString::fromUtf8(fields[2]);
        if (!isPlainName(e.name) || names.contains(e.name))
            return false;
        names.insert(e.name);
        parsed.append(e);
    }
    // The end line, and the same bytes as this program writes them: a number with a sign or a
    // leading zero, a name that is not UTF-8 or anything else out of form makes the list not whole.
    if (SwapListText(parsed) != text)
        return false;
    *entries = parsed;
    return true;
}
