// The catalogue: every statement on Documents and Tree that the windows and dialogs need, as named
// operations on the program's one connection (g.oConnection). Windows call these and never reach
// the connection or write SQL themselves. Each works on the program's session unless given another
// (core/CatalogueSession.h), so a test can run them on a catalogue of its own. What the catalogue
// has to tell the user goes through ICatalogueUser (core/ICatalogueUser.h), so all of this runs
// without a user in tests.
//
// Failures: operations that change rows report a failing statement once ("Tovrin -
// basDatabase.PerformTransaction") and roll it back, as PerformTransaction does; readers raise
// db::Error for the caller's trap.
#pragma once
#include "core/CatalogueSession.h"
#include "core/ItemDetails.h"
#include "core/ItemRowReader.h"
#include "platform/db.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// ---- The connection ----

// True while a catalogue is open.
bool CatalogueIsOpen(CatalogueSession &session = ProgramCatalogue());
// True when the open catalogue cannot be written (nothing is written into it then).
bool CatalogueIsReadOnly(CatalogueSession &session = ProgramCatalogue());
// Closes the open catalogue (nothing open afterwards).
void CloseCatalogue(CatalogueSession &session = ProgramCatalogue());
// Identifies the open catalogue: changes whenever another one is opened or it is closed.
const void *CatalogueIdentity(CatalogueSession &session = ProgramCatalogue());
// Opens path as the catalogue. The open one stays the program's until the new one has opened; then
// beforeClosingOld runs while the old one is still current (to store what belongs to it), and it is
// closed. False, and the old catalogue still open, when the new one cannot be opened.
bool SwitchCatalogue(const QString &path, const std::function<void()> &beforeClosingOld,
                     CatalogueSession &session = ProgramCatalogue());

// ---- The stored category tree (table Tree, one row) ----

// The stored tree's text; false when the table has no row (a fresh catalogue).
bool ReadStoredTree(QString &xml, CatalogueSession &session = ProgramCatalogue());
// Writes the tree's text into the one row, inserting it the first time, inside the caller's
// transaction when there is one. Raises db::Error on failure.
void WriteStoredTree(const QString &xml, CatalogueSession &session = ProgramCatalogue());
// The stored tree's text as the session keeps it: the text last read or stored, read anew from the
// catalogue when `reread` or when none is kept. False (xml left alone) when the catalogue stores none.
bool StoredTreeText(QString &xml, bool reread, CatalogueSession &session = ProgramCatalogue());
// Keeps xml as the stored tree's text once it has been stored, so that the next load need not read it.
void RememberStoredTree(const QString &xml, CatalogueSession &session = ProgramCatalogue());

// ---- The item list ----

// The number of items a category lists ("ROOT": all, "NOCATEGORY": those with an empty category).
int CategoryItemCount(const QString &categoryKey, CatalogueSession &session = ProgramCatalogue());
// The rows of a category as the item list reads them: "ROOT" and "NOCATEGORY" in the order of their
// titles, a user category in the order its items were added. expectedRows: CategoryItemCount.
// Whether ReadCategoryRows gives that category's rows in the order of their titles.
bool CategoryRowsByTitle(const QString &categoryKey, CatalogueSession &session = ProgramCatalogue());
std::unique_ptr<ItemListFill::RowReader> ReadCategoryRows(const QString &categoryKey, int expectedRows,
                                                          CatalogueSession &session = ProgramCatalogue());
// The stored file of a row for reading in chunks (raises db::Error when the row is gone).
std::unique_ptr<db::Blob> OpenStoredFile(qint64 rowid, CatalogueSession &session = ProgramCatalogue());
// Stores a new title for one item; false when that failed (reported).
bool SetItemTitle(const QString &itemID, const QString &title, CatalogueSession &session = ProgramCatalogue());

// ---- One item ----

// What the details panel shows of one item, with its stored picture; not found when there is none.
ItemDetails ReadItemDetails(const QString &itemID, CatalogueSession &session = ProgramCatalogue());
// What the item editor loads of one item: every value but the stored file and picture, of which
// only their lengths and the row (for reading the picture) are read; not found when there is none.
ItemDetails ReadItemForEditing(const QString &itemID, CatalogueSession &session = ProgramCatalogue());
// The item's row of Documents: every column but FileData and IconData, plus "rowid",
// "FileDataLength" and "IconDataLength" (Null when the column is Null). No row: an empty recordset.
std::unique_ptr<db::Recordset> ReadItemRow(const QString &itemID, CatalogueSession &session = ProgramCatalogue());
// The stored picture's bytes of the row (empty when none).
QByteArray ReadItemPicture(qint64 rowid, CatalogueSession &session = ProgramCatalogue());

// What the catalogue holds of an item's file.
struct ItemFileInfo {
    bool found = false; // the row exists
    qint64 rowid = 0;
    int type = 0;
    qint64 storedLength = 0; // bytes in FileData
    QString location;        // the referenced path
};
ItemFileInfo ReadItemFileInfo(const QString &itemID, CatalogueSession &session = ProgramCatalogue());

// The different non-empty values of a text column (Publisher, Source, Condition), each exact text
// once, in the user's order.
QStringList KnownColumnValues(const QString &column, CatalogueSession &session = ProgramCatalogue());

// ---- The detail values known so far (the item editor's lists of publishers, sources, conditions) ----

// Forgets them all.
void ForgetKnownDetailValues(CatalogueSession &session = ProgramCatalogue());
// Reads them anew from the catalogue (none while no catalogue is open). Raises db::Error as the
// readers do; what was read until then stays known.
void LoadKnownDetailValues(CatalogueSession &session = ProgramCatalogue());
// Adds a saved item's values that are not known yet; empty values are not kept.
void RememberDetailValues(const QString &publisher, const QString &source, const QString &condition,
                          CatalogueSession &session = ProgramCatalogue());

// ---- Find ----

struct FoundItem {
    QString id;
    QString title;
    QString category; // as stored: empty for an uncategorized item
};
// The searchable columns, in the Find dialog's order.
QStringList SearchableColumns();
// Items whose column equals text (partial: contains it, the engine's wildcards kept), ordered by
// that column in the user's order, then by category. A column that is not searchable raises.
QList<FoundItem> FindItems(const QString &column, const QString &text, bool partial,
                           CatalogueSession &session = ProgramCatalogue());

// ---- Renaming in bulk ----

struct RenameCandidate {
    QString id;
    bool isWebLink = false;
};
// The rows a rename covers: the items of those IDs (none selected: the engine refuses the empty
// condition and raises), or with allItems every item of the catalogue, in the engine's order.
QList<RenameCandidate> RenameCandidates(const QStringList &selectedIDs, bool allItems,
                                        CatalogueSession &session = ProgramCatalogue());
// The number of items in the catalogue.
int CatalogueItemCount(CatalogueSession &session = ProgramCatalogue());
// Gives each item titleFor(i) (i counting from 0) item by item in one transaction: a failing item
// is reported, keeps its title and the others go on. onFailure hears of each failure; progress is
// called before the first item and every so often after, with the items done (return false to
// stop there; what was renamed stays). Returns the number renamed.
int RenameItems(const QStringList &ids, const std::function<QString(int)> &titleFor,
                const std::function<void(int)> &onFailure, const std::function<bool(int)> &progress = {},
                CatalogueSession &session = ProgramCatalogue());

// ---- Moving and deleting items ----

// The stored category of a tree key: "ROOT" and "NOCATEGORY" store an empty category.
QString StoredCategoryOf(const QString &categoryKey, CatalogueSession &session = ProgramCatalogue());
// Moves the items into the category (stored value, see StoredCategoryOf), many at a time; a batch
// that fails is moved item by item so each failing item is reported, left where it was and named
// to onFailure (its index), while the others move. progress as for RenameItems.
void MoveItems(const QStringList &ids, const QString &storedCategory, const std::function<void(int)> &onFailure,
               const std::function<bool(int)> &progress = {}, CatalogueSession &session = ProgramCatalogue());
// Deletes the items in the given order, many at a time, each batch its own transaction. Stops at
// the first failure (reported once): the items from there on stay. Returns how many were deleted
// (the first ones of the list). progress as for RenameItems.
int DeleteItems(const QStringList &ids, const std::function<bool(int)> &progress = {},
                CatalogueSession &session = ProgramCatalogue());

// ---- Categories ----

// Deletes every item ("ROOT"), the uncategorized items ("NOCATEGORY"), or for user categories the
// items of those keys (deleteItems) or takes them out of their categories; then writes the tree's
// new text (when treeXml is not empty), all in one transaction. Raises db::Error on failure, when
// nothing has changed. progress runs between batches of rows (it must not use the catalogue).
void DeleteCategoryItems(const QString &nodeKey, const QStringList &categoryKeys, bool deleteItems,
                         const QString &treeXml, const std::function<void()> &progress = {},
                         CatalogueSession &session = ProgramCatalogue());

// ---- The inventory report ----

// The report's rows in category and title order: every column the page shows, with
// "FileDataLength" and "IconDataLength" in place of the stored files. storedCategories: the
// categories reported (as stored); allItems: every item.
std::unique_ptr<db::Recordset> ReadReportRows(bool allItems, const QStringList &storedCategories,
                                              CatalogueSession &session = ProgramCatalogue());
// Sold, PurchasePrice and Quantity of every item, for the grand total, row by row: a catalogue of
// 100,000 items is never held whole.
std::unique_ptr<db::Cursor> ReadInventoryValues(CatalogueSession &session = ProgramCatalogue());
