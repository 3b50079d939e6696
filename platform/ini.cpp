/*
 * Reads and edits INI text as a list of raw lines, each held with its own line break, so that
 * joining them again gives the same bytes. Lines are decoded only for comparison; an edit replaces
 * or inserts whole lines. Reading and writing find a section through the same search, so a key is
 * written to the section it is read from. writeKey checks its arguments before it touches the
 * file, builds the new content in memory and hands it to WriteWholeFile in one piece.
 */
#include "platform/ini.h"

#include <QFile>
#include "platform/fs.h"
#include <QStringDecoder>

namespace {

struct Line {
    QByteArray bytes;  // as stored, without the line break
    QByteArray ending; // "\n", "\r\n" or "" for a last line without one
};

// Cuts after each LF and counts a CR just before it as part of the break. Data that ends in a
// break yields no empty last line, and empty data yields no lines at all.
QList<Line> splitLines(const QByteArray &data)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype nl = data.indexOf('\n', start);
        if (nl < 0) {
            lines.append({data.mid(start), QByteArray()});
            break;
        }
        qsizetype end = nl;
        QByteArray ending("\n");
        if (end > start && data[end - 1] == '\r') {
            --end;
            ending = "\r\n";
        }
        lines.append({data.mid(start, end - start), ending});
        start = nl + 1;
    }
    return lines;
}

// Files written by other programs may be in an 8-bit code page rather than UTF-8.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Each line is decoded on its own, so one with invalid UTF-8 falls back to Latin-1 without
    // affecting the others. Latin-1 has a character for every byte, so the fallback cannot fail.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

QString lineText(const QList<Line> &lines, qsizetype i)
{
    QByteArray b = lines[i].bytes;
    // The byte order mark is dropped from a copy, so the file keeps it when it is written back.
    if (i == 0 && b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    return decode(b).trimmed();
}

bool isSectionHeader(const QString &text, QString *name)
{
    if (!text.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    // Text after the bracket is ignored, so "[A] x" names section A; without a closing bracket the
    // rest of the line is the name.
    if (name)
        *name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
    return true;
}

bool isEntry(const QString &text) { return !text.isEmpty() && !text.startsWith(QLatin1Char(';')); }

// Index of the first line of the first matching section's body, or -1.
qsizetype findSectionBody(const QList<Line> &lines, const QString &section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionHeader(lineText(lines, i), &name) && name.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return -1;
}

bool readFile(const QString &file, QByteArray *data, bool *exists)
{
    QFile f(file);
    *exists = f.exists();
    // A missing file counts as success with *exists false, which lets writeKey start a new one.
    if (!*exists)
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *data = f.readAll();
    return true;
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

namespace ini {

QStringList readSection(const QString &file, const QString &section)
{
    QByteArray data;
    bool exists = false;
    // An unreadable file gives the same empty list as a missing one.
    if (!readFile(file, &data, &exists) || !exists)
        return {};
    const QList<Line> lines = splitLines(data);
    QStringList entries;
    const qsizetype body = findSectionBody(lines, section);
    if (body < 0)
        return entries;
    for (qsizetype i = body; i < lines.size(); ++i) {
        const QString text = lineText(lines, i);
        if (isSectionHeader(text, nullptr))
            break;
        if (!isEntry(text))
            continue;
        // Blanks around the "=" belong to neither the key nor the value.
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        entries.append(eq < 0 ? text : text.left(eq).trimmed() + QLatin1Char('=') + text.mid(eq + 1).trimmed());
    }
    return entries;
}

bool writeKey(const QString &file, const QString &section, const QString &key, const QString &value, QString *error)
{
    const auto breaksLine = [](const QString &s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.contains(QChar(0));
    };
    const QString k = key.trimmed();
    // The key is checked for breaks before trimming, so a trailing line break is refused rather
    // than quietly dropped. A key with "=" would be cut at that sign when read and would not match
    // itself on the next write.
    if (k.isEmpty() || breaksLine(key) || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('['))
        || k.startsWith(QLatin1Char(';')))
        return fail(error, QStringLiteral("invalid key name"));
    if (breaksLine(value))
        return fail(error, QStringLiteral("a value may not contain line breaks"));
    if (section.trimmed().isEmpty() || breaksLine(section) || section.contains(QLatin1Char(']')))
        return fail(error, QStringLiteral("invalid section name"));

    QByteArray data;
    bool exists = false;
    // Going on with empty data here would replace an unreadable file's content with the one new
    // entry.
    if (!readFile(file, &data, &exists))
        return fail(error, QStringLiteral("cannot read ") + file);
    QList<Line> lines = splitLines(data);

    // New lines take the file's own line break.
    const QByteArray eol = data.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    // Blanks around the value are stored as given, but readSection trims them off.
    const QByteArray entry = (k + QLatin1Char('=') + value).toUtf8();

    const auto insertAt = [&](qsizetype at, const QByteArray &bytes) {
        // A last line without a break gets one first, or the new line would run on from its end.
        if (at > 0 && lines[at - 1].ending.isEmpty())
            lines[at - 1].ending = eol;
        lines.insert(at, {bytes, eol});
    };

    const qsizetype body = findSectionBody(lines, section);
    if (body < 0) {
        insertAt(lines.size(), '[' + section.trimmed().toUtf8() + ']');
        insertAt(lines.size(), entry);
    } else {
        // Starting at the header puts the first entry of an empty section right below it.
        // Otherwise the new entry follows the last one, ahead of any blank lines before the next
        // header.
        qsizetype lastEntry = body - 1;
        bool replaced = false;
        for (qsizetype i = body; i < lines.size(); ++i) {
            const QString text = lineText(lines, i);
            if (isSectionHeader(text, nullptr))
                break;
            if (!isEntry(text))
                continue;
            lastEntry = i;
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            if (eq >= 0 && text.left(eq).trimmed().compare(k, Qt::CaseInsensitive) == 0) {
                // The line keeps its own break, while the key takes the caller's letter case.
                lines[i].bytes = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            insertAt(lastEntry + 1, entry);
    }

    QByteArray out;
    out.reserve(data.size() + entry.size() + 64);
    for (const Line &line : lines)
        out += line.bytes + line.ending;

    QString why;
    // The settings file may be a link to a file kept elsewhere, or mounted onto its place: the
    // file itself is written.
    if (!WriteWholeFile(file, out, &why, WholeFileWriter::Links::WriteThrough))
        return fail(error, why);
    return true;
}

} // namespace ini
