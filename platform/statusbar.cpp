/*
 * Builds the bar from sunken labels and finds them again by position or key. The key is kept as
 * the label's object name.
 */
#include "platform/statusbar.h"

#include <QLabel>

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent) { setSizeGripEnabled(true); }

QLabel *StatusBar::AddPanel(const QString &key, const QString &toolTip, int minimumWidth, int stretch)
{
    auto *panel = new QLabel(this);
    panel->setObjectName(key);
    panel->setToolTip(toolTip);
    panel->setMinimumWidth(minimumWidth);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // Plain text shows a string such as "<b>" as it stands instead of reading it as markup.
    panel->setTextFormat(Qt::PlainText);
    addPermanentWidget(panel, stretch);
    m_panels.append(panel);
    return panel;
}

QLabel *StatusBar::Panels(int index) const
{
    // With three panels, 3 reads m_panels[2], while 0 and 4 give null.
    if (index < 1 || index > m_panels.size())
        return nullptr;
    return m_panels[index - 1];
}

QLabel *StatusBar::Panels(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    for (QLabel *panel : m_panels)
        if (panel->objectName().compare(key, Qt::CaseInsensitive) == 0)
            return panel;
    return nullptr;
}
