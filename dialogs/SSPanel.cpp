/*
 * Paints a centred caption inside a raised frame; the setters store a changed value and request a
 * repaint, which paintEvent draws from that state.
 */
#include "dialogs/SSPanel.h"

#include <QPainter>

SSPanel::SSPanel(const QString &caption, QWidget *parent) : QFrame(parent), m_caption(caption)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
}

void SSPanel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void SSPanel::setFont3D(int style)
{
    // Clamped before the comparison: 9 becomes 4, and asking for 9 again repaints nothing.
    style = qBound(0, style, 4);
    if (style == m_font3D)
        return;
    m_font3D = style;
    update();
}

QSize SSPanel::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, m_caption);
    // With a frame width of 2 this adds 12 to the text's width and 10 to its height.
    return text + QSize(2 * frameWidth() + 8, 2 * frameWidth() + 6);
}

void SSPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setFont(font());
    const QRect area = contentsRect();
    const int depth = (m_font3D == 2 || m_font3D == 4) ? 2 : 1;
    if (m_font3D != 0) {
        const bool raised = m_font3D <= 2;
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        p.setPen(raised ? light : dark);
        p.drawText(area.translated(-depth, -depth), Qt::AlignCenter, m_caption);
        p.setPen(raised ? dark : light);
        p.drawText(area.translated(depth, depth), Qt::AlignCenter, m_caption);
    }
    // Drawn last, so the caption's own colour lies over the two shifted edges.
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(area, Qt::AlignCenter, m_caption);
}
