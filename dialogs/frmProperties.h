// Stand-in until the window is built: Item Properties.
#pragma once
#include "dialogs/StandInDialog.h"

class frmProperties : public StandInDialog {
    Q_OBJECT
public:
    explicit frmProperties(QWidget *parent = nullptr);
    // Loads the item with this ID into the editor.
    void LoadItem(const QString &itemID);
    QString loadedItemID;
};
