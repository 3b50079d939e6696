// The tree's context menu: the Edit menu with the entries that act on a category.
#include "mainwindow/CategoryTreePane.h"

#include "core/ErrorTrap.h"
#include "platform/popupmenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTreeWidget>

void CategoryTreePane::PopupTreeMenu()
{
    trapped(QStringLiteral("Tovrin - frmMain.PopupTreeMenu"), [this] {
        if (!tvwMain->currentItem())
            return;
        const QList<QAction *> &shown = m_near.popupShows;
        const QList<QAction *> &hidden = m_near.popupHides;
        // The Edit menu gets its main-menu entries back however the popup ends.
        struct Restore {
            const QList<QAction *> &shown;
            const QList<QAction *> &hidden;
            ~Restore()
            {
                for (QAction *a : shown)
                    a->setVisible(false);
                for (QAction *a : hidden)
                    a->setVisible(true);
            }
        };
        for (QAction *a : shown)
            a->setVisible(true);
        for (QAction *a : hidden)
            a->setVisible(false);
        Restore restore{shown, hidden};
        PopupMenu(m_near.editMenu, QCursor::pos());
    });
}
