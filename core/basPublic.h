// Money and size texts, and the money key filter of the price boxes.
#pragma once
#include <QString>
#include <QVariant>

class QLineEdit;

// The system's currency text of a value ("$" signs ignored); "$0.00" when it is no amount.
QString FormatMoney(const QVariant &value);
// Whether a price box's text is an amount: empty, or digits (grouped or not) with at most one
// decimal separator, an optional "$" in front and a sign or parentheses for a negative amount,
// within the currency range. "1234$0.00" is none.
bool IsAmountText(const QString &text);
// "1023 Bytes", "1.50 KB", "1.00 MB", "4.50 GB".
QString FormatFileSize(qint64 bytes);
// The money key filter: the key code to use, 0 when refused (with a beep). Typing the period
// or the locale's decimal separator gives the locale's separator, once per amount.
int KeyPressCash(int keyAscii, QLineEdit *box);
void InstallCashKeyFilter(QLineEdit *box);
