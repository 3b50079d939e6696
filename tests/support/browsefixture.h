// A catalogue on disk with items, for the tests of the category tree, item list and details.
#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

struct ItemSpec {
    QString id;
    QString title;
    QString category; // "" = uncategorized
    int type = 0;
    QString fileType;
    QString size; // decimal text
    QString fileLocation;
    QByteArray fileData;
    QByteArray iconData;
    QVariant width, height;
    bool sold = false;
    QVariant publishDate; // QDate or text; invalid stores ''
    QVariant sellDate;    // invalid stores Null
    QString publisher, source, condition, genre, rating, isbn, description;
    QVariant stars, runningTime, purchasePrice, sellPrice;
};

// An item with that ID, title and category ("" = uncategorized).
ItemSpec item(const QString &id, const QString &title, const QString &category = QString());
// An item titled "Title <id>" filed in that category.
ItemSpec filedItem(const QString &id, const QString &category);

class BrowseFixture {
public:
    // Makes a temporary program folder with a new catalogue, opened as the program's connection.
    BrowseFixture();
    ~BrowseFixture();
    bool isValid() const { return m_ok; }
    QString folder() const { return m_dir.path(); }
    QString databasePath() const { return m_path; }

    void addItem(const ItemSpec &item);
    // The stored tree text (empty when there is no row) and the number of rows in Tree.
    QString storedTree() const;
    int treeRows() const;
    void setStoredTree(const QString &xml);
    // Title of an item, or a null QString when it is gone.
    QString titleOf(const QString &id) const;
    QString categoryOf(const QString &id) const;
    int itemCount() const;

    // A JPEG of the given size, made here.
    static QByteArray jpeg(int width, int height);

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};
