// Context menus: a menu shown as a popup at a screen point. The call returns when the menu has
// closed, after the chosen entry's command has run. A runner put in place of the popup answers
// it as the user would.
#pragma once
#include <QPoint>
#include <functional>

class QAction;
class QMenu;

// Shows `menu` at `globalPos`; returns the chosen entry, or null when the menu closed without one.
QAction *PopupMenu(QMenu *menu, const QPoint &globalPos);

// Runs a popup in place of showing it: sees the menu as it stands and returns the entry to choose
// (null for none); PopupMenu triggers a chosen entry that is enabled and visible.
using PopupMenuRunner = std::function<QAction *(QMenu *menu, const QPoint &globalPos)>;
// Puts `runner` in place of the shown popup; an empty one puts the popup back. Returns the one
// replaced.
PopupMenuRunner SetPopupMenuRunner(PopupMenuRunner runner);
