// A date box that takes a date typed the way it is shown. QDateEdit moves on to the next field by
// itself once a field cannot take another digit ("3" for a month, "04" for a day); the separator
// the user types next would then skip a whole field, so "3/14/1985" became March 2 and
// "12/4/1985" the year 4198. A separator typed right after such a move is taken as already done.
#pragma once
#include <QDateEdit>

class DatePicker : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool isSeparator(const QString &text) const;

    // The last key was a digit that finished its field and moved the cursor on.
    bool m_movedOnByDigit = false;
};
