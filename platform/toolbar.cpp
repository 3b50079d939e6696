/*
 * Keeps its own list beside Qt's actions, so that a button can be found by position or key
 * together with its style. Separators take a place in that list and count in positions.
 * SetImageLists() has to come before SetButtonImage(), which does nothing without a list.
 */
#include "platform/toolbar.h"

#include "platform/imagelist.h"

#include <QAction>

ToolBar::ToolBar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QAction *ToolBar::AddButton(const QString &key, ButtonStyle style, const QString &toolTip)
{
    QAction *action = style == tbrSeparator ? addSeparator() : addAction(QString());
    action->setObjectName(key);
    if (style != tbrSeparator) {
        action->setToolTip(toolTip);
        action->setText(toolTip);
        // The key is read from the object name at each click, while Buttons(key) searches the
        // stored copy, so the action must not be renamed.
        connect(action, &QAction::triggered, this, [this, action] { emit ButtonClick(action->objectName()); });
    }
    m_buttons.append({key, style, action});
    return action;
}

QAction *ToolBar::Buttons(int index) const
{
    if (index < 1 || index > m_buttons.size())
        return nullptr;
    return m_buttons[index - 1].action;
}

QAction *ToolBar::Buttons(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    for (const Button &b : m_buttons)
        if (b.key == key)
            return b.action;
    return nullptr;
}

QString ToolBar::ButtonKey(int index) const
{
    return index >= 1 && index <= m_buttons.size() ? m_buttons[index - 1].key : QString();
}

ToolBar::ButtonStyle ToolBar::ButtonStyleAt(int index) const
{
    return index >= 1 && index <= m_buttons.size() ? m_buttons[index - 1].style : tbrDefault;
}

void ToolBar::SetImageLists(ImageList *images, ImageList *disabledImages)
{
    // Only the pointers are kept: the lists must outlive later SetButtonImage() calls.
    m_images = images;
    m_disabled = disabledImages;
    if (images)
        setIconSize(images->ImageSize());
}

void ToolBar::SetButtonImage(int index, int imageIndex)
{
    QAction *action = Buttons(index);
    if (!action || !m_images)
        return;
    const QSize size = m_images->ImageSize();
    QIcon icon;
    const QIcon normal = m_images->Item(imageIndex);
    icon.addPixmap(normal.pixmap(size), QIcon::Normal);
    // With 10 pictures and 8 greyed ones, picture 9 gets Qt's own disabled rendering of the normal
    // picture.
    if (m_disabled && imageIndex <= m_disabled->Count())
        icon.addPixmap(m_disabled->Item(imageIndex).pixmap(size), QIcon::Disabled);
    else
        icon.addPixmap(normal.pixmap(size, QIcon::Disabled), QIcon::Disabled);
    action->setIcon(icon);
}
