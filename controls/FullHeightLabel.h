// A label whose box reaches above and below its text by the room the marks of accented letters
// need (TextOverhang in platform/fonts.h, given as its contents margins): the text keeps its
// baseline, and "Ö" keeps its dots. QLabel repaints only its contents rectangle after a new text,
// which would leave the marks of the old text standing in the margins; this one repaints the box.
#pragma once
#include <QLabel>

class FullHeightLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_paintedText; // the text of the last paint
};
