// The category tree and its stored document.
#include "mainwindow/frmMain.h"

#include "platform/imagelist.h"

#include <QTreeWidget>

// Stand-in until the stored tree is read: the two fixed categories.
void frmMain::LoadCategories(bool, const QString &sSelectKey, bool)
{
    tvwMain->clear();
    auto *root = new QTreeWidgetItem(tvwMain, {QStringLiteral("All Items")});
    root->setData(0, Qt::UserRole, QStringLiteral("ROOT"));
    root->setIcon(0, imlTree->Item(QStringLiteral("ROOT")));
    auto *none = new QTreeWidgetItem(root, {QStringLiteral("Uncategorized")});
    none->setData(0, Qt::UserRole, QStringLiteral("NOCATEGORY"));
    none->setIcon(0, imlTree->Item(QStringLiteral("OPENFOLDER")));
    root->setExpanded(true);
    tvwMain->setCurrentItem(sSelectKey.compare(QStringLiteral("NOCATEGORY"), Qt::CaseInsensitive) == 0 ? none : root);
}

// Stand-in until the tree is stored.
void frmMain::SaveCategories() {}
void frmMain::AddSingleCategory(bool) {}
void frmMain::EstablishNewConnection(const QString &) {}
void frmMain::DeleteCategory() {}
void frmMain::GetAllChildren(QTreeWidgetItem *, QString &) {}
void frmMain::RenameItem() {}
void frmMain::SortTree() {}
