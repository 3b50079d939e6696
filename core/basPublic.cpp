/*
 * Formats money and byte counts as text, and judges money text both whole and key by key as it is
 * typed. A VbError from a conversion ends as a fixed text or as false. KeyPressCash sees only one
 * key and the text before it lands, so IsAmountText remains the stricter test: a 1 typed in front
 * of "$5" passes the filter, yet "1$5" is no amount.
 */
#include "core/basPublic.h"

#include "core/basError.h"
#include "core/basMain.h"
#include "platform/pointer.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

QString FormatMoney(const QVariant &value)
{
    try {
        QString text = CStr(value);
        text.remove(QLatin1Char('$'));
        return FormatCurrency(CCur(QVariant(text)));
    } catch (const VbError &) {
        return QStringLiteral("$0.00");
    }
}

bool IsAmountText(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    // Only one negative mark comes off, and before the "$": "-$5" passes, while "(-5)" and "$-5"
    // keep a minus that the pattern refuses.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        t = t.mid(1, t.size() - 2).trimmed();
    else if (t.startsWith(QLatin1Char('-')))
        t = t.mid(1).trimmed();
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1).trimmed();
    const QString decimal = QRegularExpression::escape(GetDecimalSeparator());
    const QString group = QRegularExpression::escape(QLocale().groupSeparator());
    // With a comma for groups and a period for decimals, "1,234.5", "12." and ".5" match; "12,34"
    // does not, since a group needs three digits.
    const QRegularExpression amount(QStringLiteral("^(\\d{1,3}(%1\\d{3})+|\\d+)?(%2\\d*)?$").arg(group, decimal));
    // Both halves of the pattern are optional, so a lone "$" or separator would match without the
    // digit test.
    if (!t.contains(QRegularExpression(QStringLiteral("\\d"))) || !amount.match(t).hasMatch())
        return false;
    try {
        // The result is dropped: the conversion runs to see whether it raises, as for an amount
        // out of range.
        CCur(QVariant(t.remove(QLocale().groupSeparator())));
        return true;
    } catch (const VbError &) {
        return false;
    }
}

QString FormatFileSize(qint64 bytes)
{
    try {
        // The unrounded count picks the unit, and dividing as double keeps the fraction: 1536 /
        // 1024 gives "1.50 KB".
        if (bytes < 1024)
            return QString::number(bytes) + QStringLiteral(" Bytes");
        if (bytes < 1048576)
            return FormatFixed(double(bytes) / 1024, 2) + QStringLiteral(" KB");
        if (bytes < 1073741824)
            return FormatFixed(double(bytes) / 1048576, 2) + QStringLiteral(" MB");
        return FormatFixed(double(bytes) / 1073741824, 2) + QStringLiteral(" GB");
    } catch (const VbError &) {
        return QStringLiteral("0 Bytes");
    }
}

int KeyPressCash(int keyAscii, QLineEdit *box)
{
    return trappedOr(QStringLiteral("Vrel - basPublicRoutines.KeyPressCash"), keyAscii, [&] {
        const QChar c(keyAscii);
        if (keyAscii == 8 || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return keyAscii;
        const QString text = box ? box->text() : QString();
        // The amount's decimal separator is the locale's; the period types it too, so "12.50"
        // never loses its separator where the locale writes "12,50".
        const QString d = GetDecimalSeparator();
        if (c == QLatin1Char('.') || (!d.isEmpty() && c == d[0])) {
            // A separator inside the selection goes with it when the key replaces the selection.
            QString kept = text;
            if (box && box->hasSelectedText())
                kept.remove(box->selectionStart(), box->selectedText().size());
            if (!kept.contains(d)) {
                // A period typed where the separator is a comma returns 44, the comma's code.
                return d.isEmpty() ? keyAscii : d[0].unicode();
            }
            Beep();
            return 0;
        }
        if (c == QLatin1Char('$')) {
            if (text.isEmpty())
                return keyAscii;
            const int selLength = box ? int(box->selectedText().size()) : 0;
            if (selLength == 0) {
                if (box && box->cursorPosition() == 0)
                    return keyAscii;
                Beep();
                return 0;
            }
            // Here box cannot be null, because selLength is 0 without one.
            const int S = box->selectionStart();
            if (S == 0 || selLength == text.size())
                return keyAscii;
            if (text.mid(S - 1).contains(QLatin1Char('$'))) {
                Beep();
                return 0;
            }
            return keyAscii;
        }
        Beep();
        return 0;
    });
}
