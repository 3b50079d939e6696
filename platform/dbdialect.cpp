// The one place where the original engine's SQL dialect is turned into SQLite's.
// SQLite already reads bracketed names ([Documents]) as quoted identifiers; what remains is the
// original's "DELETE * FROM", which SQLite refuses.
#include "platform/db.h"

namespace db {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Skips a quoted run starting at i (the opening quote); returns the index after it.
qsizetype skipQuoted(const QString &s, qsizetype i, QChar close)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] == close) {
            // A doubled quote inside a literal stands for one quote.
            if (close != QLatin1Char(']') && i + 1 < s.size() && s[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return i;
}

// Skips blanks and comments from i; returns the next significant index.
qsizetype skipSpace(const QString &s, qsizetype i)
{
    while (i < s.size()) {
        if (s[i].isSpace()) {
            ++i;
        } else if (s.mid(i, 2) == QLatin1String("--")) {
            while (i < s.size() && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? s.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

bool wordAt(const QString &s, qsizetype i, QLatin1String word)
{
    if (i + word.size() > s.size() || s.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    if (i > 0 && isWordChar(s[i - 1]))
        return false;
    return i + word.size() == s.size() || !isWordChar(s[i + word.size()]);
}

} // namespace

QString translateSql(const QString &sql)
{
    QString out = sql;
    qsizetype i = 0;
    while (i < out.size()) {
        const QChar c = out[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            i = skipQuoted(out, i, c);
        } else if (c == QLatin1Char('[')) {
            i = skipQuoted(out, i, QLatin1Char(']'));
        } else if (wordAt(out, i, QLatin1String("DELETE"))) {
            const qsizetype star = skipSpace(out, i + 6);
            if (star < out.size() && out[star] == QLatin1Char('*')) {
                const qsizetype from = skipSpace(out, star + 1);
                if (wordAt(out, from, QLatin1String("FROM")))
                    out.remove(star, 1);
            }
            i += 6;
        } else {
            ++i;
        }
    }
    return out;
}

} // namespace db
