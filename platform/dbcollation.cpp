// What the user sees sorted and matched compares without regard to case, as the original database
// engine did, for every script Unicode folds (so "Éclair" equals "éclair", not only A-Z), and sorts
// accented letters with their base letter ("Éclair" before "Fen", not after "Zephyr").
#include "platform/db.h"
#include "platform/dbinternal.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace db {

namespace {

// Printable ASCII characters in the collator's order, letter case aside: rank 1 for the first,
// the same rank for characters it finds equal ('a' and 'A'), 0 for everything else. Each of these
// characters weighs the same wherever it stands, so two printable ASCII texts compare by their
// ranks, character by character, exactly as the collator compares them, without its conversions.
const std::array<quint8, 128> &asciiRanks()
{
    static const std::array<quint8, 128> ranks = [] {
        std::array<quint8, 128> r{};
        std::vector<char> chars;
        for (char c = 0x20; c < 0x7f; ++c)
            chars.push_back(c);
        const auto compare = [](char a, char b) { return compareNoCase(QString(QChar(a)), QString(QChar(b))); };
        std::stable_sort(chars.begin(), chars.end(), [&compare](char a, char b) { return compare(a, b) < 0; });
        quint8 rank = 0;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (i == 0 || compare(chars[i - 1], chars[i]) != 0)
                ++rank;
            r[size_t(chars[i])] = rank;
        }
        return r;
    }();
    return ranks;
}

inline unsigned codeOf(char c) { return static_cast<unsigned char>(c); }
inline unsigned codeOf(QChar c) { return c.unicode(); }

// -2 when either text holds anything but printable ASCII; else the comparison. Texts in UTF-8
// (as the engine hands them over) or UTF-16 (as the program holds them).
template <typename Char>
int compareAscii(const Char *a, qsizetype n1, const Char *b, qsizetype n2)
{
    const std::array<quint8, 128> &rank = asciiRanks();
    const qsizetype n = qMin(n1, n2);
    int result = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned x = codeOf(a[i]);
        const unsigned y = codeOf(b[i]);
        if (x >= 128 || y >= 128 || !rank[x] || !rank[y])
            return -2;
        if (result == 0 && rank[x] != rank[y])
            result = rank[x] < rank[y] ? -1 : 1;
    }
    for (const auto &[p, len] : {std::pair{a, n1}, std::pair{b, n2}}) {
        for (qsizetype i = n; i < len; ++i) {
            const unsigned c = codeOf(p[i]);
            if (c >= 128 || !rank[c])
                return -2;
        }
    }
    if (result != 0)
        return result;
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

int collateNoCase(void *, int n1, const void *v1, int n2, const void *v2)
{
    const auto *a = static_cast<const char *>(v1);
    const auto *b = static_cast<const char *>(v2);
    const int ascii = compareAscii(a, n1, b, n2);
    if (ascii != -2)
        return ascii;
    return compareNoCase(QString::fromUtf8(a, n1), QString::fromUtf8(b, n2));
}

QString textArg(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

// A LIKE pattern, case folded, as wildcards and code points to match.
struct LikePattern {
    enum Kind { Literal, One, Any };
    struct Item {
        Kind kind;
        char32_t ch;
    };
    std::vector<Item> items;

    LikePattern(const QString &pattern, QChar escape)
    {
        const QList<uint> p = pattern.toCaseFolded().toUcs4();
        for (qsizetype i = 0; i < p.size(); ++i) {
            const char32_t c = p[i];
            if (!escape.isNull() && c == escape.toCaseFolded().unicode() && i + 1 < p.size())
                items.push_back({Literal, p[++i]});
            else if (c == U'%')
                items.push_back({Any, 0});
            else if (c == U'_')
                items.push_back({One, 0});
            else
                items.push_back({Literal, c});
        }
    }

    // Greedy match with one back-tracking point per '%': linear for the usual patterns. at(i) is
    // the folded code point of the text at i.
    template <typename At>
    bool matches(size_t length, At at) const
    {
        size_t pi = 0, ti = 0, starP = size_t(-1), starT = 0;
        while (ti < length) {
            if (pi < items.size() && (items[pi].kind == One || (items[pi].kind == Literal && items[pi].ch == at(ti)))) {
                ++pi;
                ++ti;
            } else if (pi < items.size() && items[pi].kind == Any) {
                starP = pi++;
                starT = ti;
            } else if (starP != size_t(-1)) {
                pi = starP + 1;
                ti = ++starT;
            } else {
                return false;
            }
        }
        while (pi < items.size() && items[pi].kind == Any)
            ++pi;
        return pi == items.size();
    }

    bool matches(const QString &text) const
    {
        const QList<uint> t = text.toCaseFolded().toUcs4();
        return matches(size_t(t.size()), [&t](size_t i) { return char32_t(t[qsizetype(i)]); });
    }

    // A text in UTF-8 straight from the engine: plain ASCII (most titles) is folded byte by byte,
    // without a conversion; anything else the Unicode way.
    bool matchesUtf8(const char *text, int bytes) const
    {
        for (int i = 0; i < bytes; ++i) {
            if (static_cast<unsigned char>(text[i]) >= 0x80)
                return matches(QString::fromUtf8(text, bytes));
        }
        return matches(size_t(bytes), [text](size_t i) {
            const char32_t c = static_cast<unsigned char>(text[i]);
            return c >= U'A' && c <= U'Z' ? c + 32 : c;
        });
    }
};

void deletePattern(void *p) { delete static_cast<LikePattern *>(p); }

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    QChar escape;
    if (argc == 3) {
        const QString e = textArg(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0);
    }
    // like(pattern, text): "text LIKE pattern" calls it with the pattern first. The pattern of a
    // query is the same on every row: it is compiled once and kept with the statement.
    auto *pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern || argc == 3) {
        pattern = new LikePattern(textArg(argv[0]), escape);
        if (argc == 3) {
            std::unique_ptr<LikePattern> once(pattern);
            const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
            sqlite3_result_int(ctx, once->matchesUtf8(t, sqlite3_value_bytes(argv[1])) ? 1 : 0);
            return;
        }
        sqlite3_set_auxdata(ctx, 0, pattern, deletePattern);
        // The engine may drop it at once (a pattern that is not constant); then it is gone now.
        pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) {
            const LikePattern local(textArg(argv[0]), escape);
            const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
            sqlite3_result_int(ctx, local.matchesUtf8(t, sqlite3_value_bytes(argv[1])) ? 1 : 0);
            return;
        }
    }
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(ctx, pattern->matchesUtf8(t, sqlite3_value_bytes(argv[1])) ? 1 : 0);
}

} // namespace

int compareNoCase(const QString &a, const QString &b)
{
    // A fixed locale, so that the order never depends on the user's settings; case-insensitive
    // means accents still count but letter case does not.
    thread_local QCollator collator = [] {
        QCollator c(QLocale(QLocale::English, QLocale::UnitedStates));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    const int r = collator.compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int compareUserOrder(QStringView a, QStringView b)
{
    const int ascii = compareAscii(a.data(), a.size(), b.data(), b.size());
    if (ascii != -2)
        return ascii;
    return compareNoCase(a.toString(), b.toString());
}

UserOrderKey::UserOrderKey(const QString &text) : m_text(text)
{
    const std::array<quint8, 128> &rank = asciiRanks();
    m_ranks.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned c = text.at(i).unicode();
        if (c >= 128 || !rank[c]) {
            m_ascii = false;
            m_ranks.clear();
            return;
        }
        m_ranks[i] = char(rank[c]);
    }
}

int UserOrderKey::compare(const UserOrderKey &other) const
{
    if (m_ascii && other.m_ascii) {
        // Ranks start at 1, so a byte order of the ranks is their order.
        const int r = std::memcmp(m_ranks.constData(), other.m_ranks.constData(),
                                  size_t(std::min(m_ranks.size(), other.m_ranks.size())));
        if (r != 0)
            return r < 0 ? -1 : 1;
        return m_ranks.size() == other.m_ranks.size() ? 0 : (m_ranks.size() < other.m_ranks.size() ? -1 : 1);
    }
    return compareNoCase(m_text, other.m_text);
}

bool likeNoCase(const QString &pattern, const QString &text, QChar escape)
{
    return LikePattern(pattern, escape).matches(text);
}

namespace detail {

void registerCaseFolding(sqlite3 *db)
{
    // A name of its own: SQLite's NOCASE stays what every sqlite3 has, so what the file stores in
    // its indexes never depends on this program.
    sqlite3_create_collation_v2(db, "UNICODE_NOCASE", SQLITE_UTF8, nullptr, collateNoCase, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
}

void registerUnicodeNoCase(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, collateNoCase, nullptr);
}

} // namespace detail

} // namespace db
