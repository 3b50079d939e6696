// The category tree stored in the catalogue: loading it, saving it, keeping a copy of a stored tree
// that cannot be read whole, and the switch to another catalogue, which saves one tree and loads
// the other.
#include "mainwindow/CategoryTreePane.h"

#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basError.h"
#include "core/basSettings.h"
#include "controls/CategoryTree.h"
#include "controls/CategoryTreeDocument.h"
#include "mainwindow/CategoryTreeKeys.h"
#include "mainwindow/frmMain.h"
#include "platform/apppath.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/statusbar.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QTreeWidget>

namespace doc = CategoryTreeDocument;
using CategoryTree::FindNode;
using CategoryTreeKeys::newCategoryKey;

namespace {

// Remembers the screen pointer and puts it back, whatever way the operation ends.
class PointerKeeper {
public:
    PointerKeeper() : m_wasHourglass(IsHourglassPointer()) { SetHourglassPointer(); }
    ~PointerKeeper() { restore(); }
    void restore()
    {
        if (m_wasHourglass)
            SetHourglassPointer();
        else
            SetDefaultPointer();
    }

private:
    bool m_wasHourglass;
};

} // namespace

// The fixed categories of a catalogue that has stored none: the root and "Uncategorized".
QTreeWidgetItem *CategoryTreePane::AddDefaultTree()
{
    auto *root = new CategoryNode(doc::kRootKey, doc::kRootText);
    tvwMain->addTopLevelItem(root);
    SetNodePicture(root, QStringLiteral("ROOT"));
    CategoryTree::SetNodeTag(root, doc::RootTag());
    root->setExpanded(true);
    tvwMain->setCurrentItem(root);
    auto *none = new CategoryNode(doc::kNoCategoryKey, doc::kNoCategoryText);
    root->addChild(none);
    SetNodePicture(none, QStringLiteral("OPENFOLDER"));
    CategoryTree::SetNodeTag(none, doc::NoCategoryTag());
    none->setExpanded(true);
    return root;
}

// ---- Loading ----

void CategoryTreePane::LoadCategories(bool bReload, const QString &sSelectKey, bool bLoadItems)
{
    PointerKeeper pointer;
    const auto restorePointer = [&] { pointer.restore(); };
    trappedUndo(QStringLiteral("Tovrin - frmMain.LoadCategories"), restorePointer, [&] {
        if (QLabel *count = m_near.status->Panels(QStringLiteral("IMAGECOUNT")))
            count->setText(QStringLiteral("Items: 0"));
        tvwMain->clear();
        m_sTreeXmlAtLoad.clear();
        m_sTreeXmlToKeep.clear();
        m_bTreeXmlUnreadable = false;
        // The tree holds only categories that no stored tree gave: it is what a save would store.
        const auto showFixedTree = [&] {
            SortTree();
            m_sTreeXmlAtLoad = doc::Write(CategoryTree::ToDocument(tvwMain));
            if (bLoadItems)
                m_window->LoadCategoryItems(sSelectKey, QString());
        };

        if (CatalogueIsOpen()) {
            if (bReload)
                g.g_TreeXml.clear();
            if (g.g_TreeXml.isEmpty()) {
                QString stored;
                if (!ReadStoredTree(stored)) {
                    // A fresh catalogue: the fixed categories until the first save stores them.
                    AddDefaultTree();
                    showFixedTree();
                    return;
                }
                g.g_TreeXml = stored;
            }

            const doc::ReadResult read = doc::Read(g.g_TreeXml, newCategoryKey);
            if (!read.parsed && !g.g_TreeXml.trimmed().isEmpty()) {
                // Every category that can still be read is shown. The stored text is kept: a copy
                // goes into the backup folder now, and only then may a save replace it.
                if (g.g_TreeXml != m_sTreeXmlKept) {
                    m_sTreeXmlToKeep = g.g_TreeXml;
                    m_bTreeXmlUnreadable = true;
                }
                TellUnreadableTree(read);
                if (read.nodes.isEmpty()) {
                    if (tvwMain->topLevelItemCount() == 0)
                        AddDefaultTree();
                    showFixedTree();
                    return;
                }
            }
            if (read.parsed && read.repaired())
                m_sTreeXmlToKeep = g.g_TreeXml;
            tvwMain->clear();
            QHash<QString, QTreeWidgetItem *> byKey;
            for (const doc::Record &r : read.nodes) {
                auto *node = new CategoryNode(r.Key, r.Text);
                if (r.ParentKey.isEmpty())
                    tvwMain->addTopLevelItem(node);
                else
                    byKey.value(r.ParentKey.toCaseFolded())->addChild(node);
                byKey.insert(r.Key.toCaseFolded(), node);
                SetNodePicture(node, QStringLiteral("OPENFOLDER"));
                CategoryTree::SetNodeTag(node, r.Tag);
                node->setExpanded(true);
            }
        }

        if (tvwMain->topLevelItemCount() == 0) {
            AddDefaultTree();
            m_near.clearList();
        } else if (QTreeWidgetItem *root = FindNode(tvwMain, doc::kRootKey)) {
            SetNodePicture(root, QStringLiteral("ROOT"));
        }
        if (QTreeWidgetItem *selected = FindNode(tvwMain, sSelectKey)) {
            tvwMain->setCurrentItem(selected);
            if (bLoadItems)
                m_window->LoadCategoryItems(sSelectKey, QString());
        }
        SortTree();
        m_sTreeXmlAtLoad = doc::Write(CategoryTree::ToDocument(tvwMain));
    });
}

// ---- A stored tree that cannot be read whole ----

QString CategoryTreePane::KeepStoredTreeText()
{
    if (m_sTreeXmlToKeep.isEmpty())
        return QString();
    const QString folder = QDir(AppPath()).filePath(QStringLiteral("Backup"));
    QDir().mkpath(folder);
    const QString name =
        QStringLiteral("Tree-%1.xml").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    // The stored text leaves the catalogue only once its copy is known to be whole.
    QString why;
    if (!WriteWholeFile(QDir(folder).filePath(name), m_sTreeXmlToKeep.toUtf8(), &why))
        raiseError(vberr::PermissionDenied, QStringLiteral("The stored category tree could not be kept (%1)").arg(why));
    m_sTreeXmlKept = m_sTreeXmlToKeep;
    m_sTreeXmlToKeep.clear();
    m_bTreeXmlUnreadable = false;
    return QDir(folder).filePath(name);
}

void CategoryTreePane::TellUnreadableTree(const CategoryTreeDocument::ReadResult &read)
{
    // Once per stored text: a reload of the same text says nothing new.
    if (m_sTreeXmlToldAbout == g.g_TreeXml)
        return;
    m_sTreeXmlToldAbout = g.g_TreeXml;
    QString kept;
    try {
        const QString copy = KeepStoredTreeText();
        kept = QStringLiteral("A copy of the stored tree was kept in \"%1\".")
                   .arg(QDir::toNativeSeparators(copy.isEmpty() ? QDir(AppPath()).filePath(QStringLiteral("Backup"))
                                                                : copy));
    } catch (const VbError &e) {
        kept = e.description()
               + QStringLiteral("; the stored tree stays in the catalogue as it is until the categories "
                                "are changed.");
    }
    int categories = 0;
    for (const doc::Record &r : read.nodes)
        categories += !doc::SameKey(r.Key, doc::kRootKey) && !doc::SameKey(r.Key, doc::kNoCategoryKey);
    const QString found =
        read.nodes.isEmpty()
            ? QStringLiteral("No category could be read from it: the fixed categories are shown.")
            : QStringLiteral("Every category that could be read from it is shown (%1).").arg(categories);
    MsgBox(QStringLiteral("The category tree stored in this catalogue is damaged and could not be read whole. ") + found
               + QStringLiteral("\r\n\r\n") + kept,
           vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Category Tree"));
}

// ---- Saving ----

QString CategoryTreePane::TreeTextToStore()
{
    const QString xml = doc::Write(CategoryTree::ToDocument(tvwMain));
    // An unreadable stored tree is left alone while the user has not changed the default tree.
    if (m_bTreeXmlUnreadable && xml == m_sTreeXmlAtLoad)
        return QString();
    return xml;
}

void CategoryTreePane::SaveCategories()
{
    if (CatalogueIsOpen())
        StoreCategories();
}

bool CategoryTreePane::StoreCategories()
{
    // A read-only catalogue was announced as such when it opened: nothing is written into it.
    if (tvwMain->topLevelItemCount() == 0 || CatalogueIsReadOnly())
        return true;
    PointerKeeper pointer;
    const auto restorePointer = [&] { pointer.restore(); };
    return trappedUndoOr(QStringLiteral("Tovrin - frmMain.SaveCategories"), false, restorePointer, [&] {
        const QString xml = TreeTextToStore();
        if (xml.isEmpty())
            return true;
        KeepStoredTreeText();
        if (!trappedRan(QStringLiteral("Tovrin - basDatabase.PerformTransaction"), [&] { WriteStoredTree(xml); }))
            return false;
        g.g_TreeXml = xml;
        m_sTreeXmlAtLoad = xml;
        SetDefaultPointer();
        return true;
    });
}

// ---- Switching catalogues ----

void CategoryTreePane::EstablishNewConnection(const QString &sPath)
{
    PointerKeeper pointer;
    QLabel *status = m_near.status->Panels(1);
    if (status)
        status->setText(QStringLiteral("Establishing new connection, please wait..."));
    const auto restorePointer = [&] { pointer.restore(); };
    trappedUndo(QStringLiteral("Tovrin - frmMain.EstablishNewConnection"), restorePointer, [&] {
        bool opened = false;
        if (!CatalogueIsOpen()) {
            opened = OpenDatabase(sPath);
            // The settings name the catalogue at once, so a kill does not disconnect it.
            if (opened)
                SaveApplicationSettings();
        } else if (MsgBox(QStringLiteral("Are you sure you want to close the current database?"),
                          vb::vbYesNo | vb::vbQuestion, QStringLiteral("Database Connect"))
                   == vb::vbYes) {
            // The new catalogue opens first; the current one is saved and closed only when it did.
            opened = SwitchCatalogue(sPath, [this] { StoreCategories(); });
            if (opened)
                SaveApplicationSettings();
        }
        if (opened) {
            if (QLabel *database = m_near.status->Panels(QStringLiteral("DATABASE")))
                database->setText(QFileInfo(sPath).completeBaseName());
            m_window->setWindowTitle(kProductName);
            LoadCategories(true, doc::kRootKey, true);
            m_window->UpdateMenusAndTools();
        }
    });
    SetDefaultPointer();
    if (status)
        status->clear();
}
