#include "dialogs/frmProperties.h"

frmProperties::frmProperties(QWidget *parent) : StandInDialog(QStringLiteral("frmProperties"), QStringLiteral("Item Properties"), true, parent) {}

void frmProperties::LoadItem(const QString &itemID) { loadedItemID = itemID; }
