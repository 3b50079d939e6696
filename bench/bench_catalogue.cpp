/*
 * Fills benchmark catalogues with [Documents] rows. addItem inserts a single row through bound
 * parameters; addListItems calls it in a loop under one transaction and commits once at the end.
 */
#include "bench_catalogue.h"

#include <QDate>

namespace bench {

void addItem(db::Connection &c, const QString &id, const QString &title, const QString &type, const db::Value &fileData,
             const QByteArray &icon, qint64 size, int width, int height, const QString &category)
{
    // A null category is written as an empty string, and an empty icon as a default db::Value.
    c.execute(QStringLiteral("INSERT INTO [Documents] ([ID],[Title],[Size],[FileType],[HEXID],[Category],[Publisher],"
                             "[ISBNNumber],[Source],[Genre],[Rating],[Condition],[Width],[Height],[Type],[Sold],"
                             "[PublishDate],[PurchaseDate],[Description],[FileLocation],[FileData],[IconData]) VALUES "
                             "(?,?,?,?,'',?,'Walthers','','','','','Mint',?,?,0,0,'',?,'',?,?,?);"),
              {id, title, QString::number(size), type, category.isNull() ? QString(QLatin1String("")) : category, width,
               height, QDate(2010, 3, 14), QStringLiteral("/home/user/") + title + QLatin1Char('.') + type, fileData,
               icon.isEmpty() ? db::Value() : db::Value(icon)});
}

void addListItems(db::Connection &c, int items, int fileBytes, int iconBytes, const QString &category)
{
    QByteArray file(fileBytes, 'f');
    const QByteArray icon(iconBytes, 'i');
    db::Transaction t(c);
    for (int i = 0; i < items; ++i) {
        const bool picture = i % 2 == 0;
        // The one buffer is changed in place for each item; fileBytes must be above 0, being the
        // divisor here.
        file[i % file.size()] = char(i);
        // The multiplication shuffles the titles: of 10,000 items, item 2 gets number 15,838 %
        // 10,000 = 5,838.
        addItem(c, QStringLiteral("<ID>%1").arg(i, 8, 10, QLatin1Char('0')),
                QStringLiteral("Item %1 %2").arg((qint64(i) * 7919) % items).arg(picture ? "photo" : "manual"),
                picture ? QStringLiteral("jpg") : QStringLiteral("pdf"), db::Value(file), icon, file.size(),
                picture ? 640 : 0, picture ? 480 : 0, category);
    }
    t.commit();
}

} // namespace bench
