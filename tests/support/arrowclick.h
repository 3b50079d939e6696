// A real mouse click on a vertical scroll bar's top or bottom arrow, where the style draws it.
#pragma once
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

inline void clickArrow(QScrollBar *bar, bool top)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    const QRect arrow = bar->style()->subControlRect(
        QStyle::CC_ScrollBar, &opt, top ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine, bar);
    QVERIFY(arrow.isValid());
    QVERIFY((arrow.center().y() < bar->height() / 2) == top);
    QTest::mouseClick(bar, Qt::LeftButton, {}, arrow.center());
}
