#include "platform/fonts.h"

#include <QFile>
#include <algorithm>
#include <QFontDatabase>
#include <QFontMetrics>

namespace {
// Wine's Tahoma Bold carries the bold widths but the regular strokes, so text in it looks regular;
// it stays out, and bold Tahoma is the regular face drawn emboldened.
// Arial's bold and italic faces are Liberation Sans's own; Verdana's are DejaVu Sans's.
const char *const kFontFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/ms_sans_serif.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
};

struct Substitute {
    const char *family;
    QStringList with;
};
} // namespace

QStringList RegisterProgramFonts()
{
    static QStringList registered;
    static bool done = false;
    if (done)
        return registered;
    done = true;
    for (const char *file : kFontFiles) {
        const QString path = QString::fromLatin1(file);
        if (!QFile::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            continue;
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            if (!registered.contains(family))
                registered << family;
        }
    }
    const Substitute subs[] = {
        {"Tahoma", {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
        {"MS Sans Serif", {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {"Arial", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {"Verdana", {QStringLiteral("DejaVu Sans")}},
        {"Times New Roman", {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        {"Courier New", {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
    };
    for (const Substitute &s : subs)
        QFont::insertSubstitutions(QString::fromLatin1(s.family), s.with);
    return registered;
}

QFont DialogFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    return f;
}

QMargins TextOverhang(const QFont &font)
{
    const QFontMetrics metrics(font);
    // Marks above capitals and below the baseline, in letters every one of the program's fonts has.
    const QRect marks = metrics.boundingRect(QStringLiteral("\u00C5\u00C9\u00D6\u00C2\u00C7gjpqy"));
    return QMargins(0, std::max(0, -marks.top() - metrics.ascent()), 0,
                    std::max(0, marks.bottom() + 1 - metrics.descent()));
}
