// Context menus: a menu shown as a popup at a screen point. The call returns when the menu has
// closed, after the chosen entry's command has run. Tests answer the popup instead of the user.
#pragma once
#include <QPoint>
#include <functional>

class QAction;
class QMenu;

// Shows `menu` at `globalPos`; returns the chosen entry, or null when the menu closed without one.
QAction *PopupMenu(QMenu *menu, const QPoint &globalPos);

namespace popupmenu {
// While set, every popup is handed to `answer` instead of being shown: it sees the menu as it
// stands and returns the entry to choose (null for none); a chosen, enabled entry is triggered.
// An empty function restores the real popup.
void setAnswerForTesting(std::function<QAction *(QMenu *menu, const QPoint &globalPos)> answer);
} // namespace popupmenu
