// Items for the benchmarks' catalogues, written the way the program stores them.
#pragma once
#include "platform/db.h"

#include <QByteArray>
#include <QString>

namespace bench {

void addItem(db::Connection &c, const QString &id, const QString &title, const QString &type, const db::Value &fileData,
             const QByteArray &icon, qint64 size, int width, int height, const QString &category = QString());

// A large category: items alternately a stored JPEG picture and a stored PDF manual, each with
// a stored picture of its own, titled in a shuffled order, all in one category.
void addListItems(db::Connection &c, int items, int fileBytes, int iconBytes, const QString &category);

} // namespace bench
