// The numeric and Boolean conversions the program's procedures rely on, in one place:
// the leading-number parse, rounding with halves to even, and the checked conversions that
// raise "Overflow" (6) or "Type mismatch" (13) as the original runtime did.
#pragma once
#include <QString>
#include <QtGlobal>

// The value of the text's leading number; text with no leading number gives 0. Blanks, tabs
// and line breaks are skipped anywhere; "&H" and "&O" start hexadecimal and octal numbers.
// "120px" gives 120, "1 2" gives 12, "-2.5e1x" gives -25.
double Val(const QString &text);

// Rounds to the nearest whole number, a half to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Rounded half to even into a signed 32-bit (CLng) or 16-bit (CInt) integer; a value outside
// the range, or not a number, raises error 6.
qint32 CLng(double value);
qint16 CInt(double value);

// A text converted to a Boolean: the words "True" or "False" in any letter case, or a number
// (0 is False, any other number True). Anything else raises error 13.
bool CBool(const QString &text);
