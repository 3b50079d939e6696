// A date box that takes a date typed the way it is shown, field by field (DateTyping): a click
// selects the field it lands on, typing replaces the selected field, a selection over several
// fields (Ctrl+A) is typed from its first field, and a year typed in two digits is read in the
// window 1930 to 2029. The box always holds the date its fields show, so whatever ends the typing
// (Tab, Return, a click elsewhere, a shortcut) finds that date.
#pragma once
#include "controls/DateTyping.h"

#include <QDateEdit>
#include <optional>

class DatePicker : public QDateEdit {
public:
    explicit DatePicker(QWidget *parent = nullptr);
    explicit DatePicker(QDate date, QWidget *parent = nullptr);

    // The locale's short date with a four-digit year; "yyyy-MM-dd" where the short date has no
    // numeric day, month and year to type (the C locale's "d MMM yyyy").
    static QString DisplayFormatFor(const QLocale &locale);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Typed { Taken, Refused, NotTyping };
    Typed typeKey(QChar key);
    void showTyping(const QList<DateFormatPart> &parts);
    // Ends the typing: the box shows its date in full again.
    void endTyping();
    int fieldToTypeFrom(const QList<DateFormatPart> &parts) const;

    std::optional<DateTyping> m_typing;
    // The field being typed shows the digits typed so far ("85" of a year) rather than its value.
    bool m_showsDigits = false;
};
