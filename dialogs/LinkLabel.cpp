/*
 * Shows a caption as a link and leads the mouse, the mnemonic's shortcut and a buddy label's focus
 * into click(), which emits clicked().
 */
#include "dialogs/LinkLabel.h"

#include <QFocusEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>

namespace {

// The caption's visible text: a single "&" marks the mnemonic and is not shown.
QString shownText(const QString &caption)
{
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // Skips the marker and keeps what follows: "A && &B" shows "A & B". A trailing "&" stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

} // namespace

LinkLabel::LinkLabel(const QString &caption, QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    setPalette(pal);
    setCaption(caption);
}

void LinkLabel::setCaption(const QString &caption)
{
    m_caption = caption;
    setText(shownText(caption));
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    if (mnemonic.isEmpty()) {
        // Without a mnemonic the old key must stop working.
        delete m_shortcut;
        m_shortcut = nullptr;
        return;
    }
    if (!m_shortcut) {
        m_shortcut = new QShortcut(this);
        // Connected once; later captions only change the key.
        connect(m_shortcut, &QShortcut::activated, this, [this] {
            if (isVisible() && isEnabled())
                click();
        });
    }
    m_shortcut->setKey(mnemonic);
}

void LinkLabel::click() { emit clicked(); }

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Releasing outside the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

void LinkLabel::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    // Focus gained by Tab or mouse must not click.
    if (event->reason() == Qt::ShortcutFocusReason && isVisible() && isEnabled())
        click();
}
