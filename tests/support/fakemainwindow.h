// A stand-in for the main window where a test needs only what core modules and dialogs ask of it.
// Registers itself in Globals for its lifetime.
#pragma once
#include "core/Globals.h"
#include "core/IMainWindow.h"

#include <QStringList>
#include <functional>

class FakeMainWindow : public IMainWindow {
public:
    FakeMainWindow() { g.mainWindow = this; }
    ~FakeMainWindow() override
    {
        if (g.mainWindow == this)
            g.mainWindow = nullptr;
    }

    QStringList categories; // keys with their captions as "KEY=Caption"
    QString selectedCategory;
    QStringList selectedItems;
    std::function<void()> onClearStatusText;
    int unloadRequests = 0;
    QStringList reloads;    // the IDs reloadItems was asked to select
    QStringList shownItems; // "categoryKey/itemID" of each showItem

    QWidget *mainWidget() override { return nullptr; }
    bool isUnloaded() const override { return false; }
    void requestUnload() override { ++unloadRequests; }
    void clearStatusText() override
    {
        if (onClearStatusText)
            onClearStatusText();
    }
    bool categoryExists(const QString &key) const override { return !caption(key).isNull(); }
    QString categoryCaption(const QString &key) const override { return caption(key); }
    QString selectedCategoryKey() const override { return selectedCategory; }
    QStringList selectedItemIDs() const override { return selectedItems; }
    void reloadItems(const QString &selectID) override { reloads << selectID; }
    void showItem(const QString &categoryKey, const QString &itemID) override
    {
        shownItems << categoryKey + QLatin1Char('/') + itemID;
    }

private:
    QString caption(const QString &key) const
    {
        for (const QString &entry : categories) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (entry.left(eq) == key)
                return eq < 0 ? QStringLiteral("") : entry.mid(eq + 1);
        }
        return QString();
    }
};
