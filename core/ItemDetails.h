// One catalogue item's stored values as the windows show and edit them, so that no window reads a
// row by its column names. Read by the catalogue module (ReadItemDetails, ReadItemForEditing).
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace db {
class Recordset;
}

// A stored date: its text (empty for none) and the moment the text reads as, invalid when the
// text is no date (a catalogue edited by hand may hold one).
struct StoredDate {
    QString text;
    QDateTime when;

    bool isEmpty() const { return text.isEmpty(); }
    // The date; none gives an invalid moment unless required. Text that is no date raises a type
    // mismatch.
    QDateTime read(bool required = false) const;
};

struct ItemDetails {
    bool found = false; // the item has a row
    qint64 rowid = 0;
    QString id;
    QString title;
    QString publisher;
    QString source;
    QString isbn;
    QString description;
    QString condition;
    QString rating;
    QString genre;
    QString runningTime;
    // Numbers as their stored text reads (Val): none or text that is no number reads as 0.
    double type = 0;
    double quantity = 0;
    double stars = 0;
    StoredDate publishDate;
    StoredDate purchaseDate;
    StoredDate sellDate;
    // Amounts as their stored text (FormatMoney shows them).
    QString purchasePrice;
    QString sellPrice;
    bool sold = false;
    QString fileLocation;
    QString fileType;
    qint64 storedFileLength = 0; // bytes of the stored file
    qint64 pictureLength = 0;    // bytes of the stored picture
    QByteArray picture;          // the stored picture itself, where it was read
};

// The values of the row at the cursor: the columns the row has, the others left as they are.
void ReadItemDetailsFrom(const db::Recordset &row, ItemDetails &details);
