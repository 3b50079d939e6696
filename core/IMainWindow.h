// What the windows and modules below the main window may ask of it. The main window implements
// this and registers itself in Globals while it exists; dialogs get it from whoever opens them.
#pragma once
#include <QString>
#include <QStringList>

class QWidget;

class IMainWindow {
public:
    virtual ~IMainWindow() = default;

    // The main window itself, for parenting, showing and raising.
    virtual QWidget *mainWidget() = 0;
    // True once the shutdown sequence has run.
    virtual bool isUnloaded() const = 0;
    // Starts the shutdown from the event loop, once.
    virtual void requestUnload() = 0;
    // Clears the status bar's first panel.
    virtual void clearStatusText() = 0;

    // Whether the category tree has a node of that key ("ROOT", "NOCATEGORY" or a category key).
    virtual bool categoryExists(const QString &key) const = 0;
    // The node's caption; empty when there is no such node.
    virtual QString categoryCaption(const QString &key) const = 0;
    // The selected node's key; empty without a selection.
    virtual QString selectedCategoryKey() const = 0;
    // The IDs of the selected items of the list, in list order.
    virtual QStringList selectedItemIDs() const = 0;

    // Reloads the selected category's items and selects the item of that ID.
    virtual void reloadItems(const QString &selectID) = 0;
    // Selects the item's category (loading it when it is not the current one), then the item,
    // and shows its details; one item is selected at the end.
    virtual void showItem(const QString &categoryKey, const QString &itemID) = 0;
};
