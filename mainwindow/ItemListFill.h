// What a load of the item list builds as it reads the category's rows: the list items, and the
// queue of thumbnails still to be made.
#pragma once
#include "mainwindow/ItemRowFormat.h"
#include "platform/listitemmodel.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <QString>
#include <vector>

class ImageList;
class ListView;

namespace ItemListFill {

// Turns rows of the category's query into list items. A large category repeats a few sizes,
// dimensions and types many times over: equal texts share one copy, and each picture key and file
// type is looked up once.
class RowComposer {
public:
    // largePictures: the list is in the thumbnails view, so items take large pictures too.
    // newFileType: called once for each file type (without regard to case) before its first
    // row's pictures are looked up, to add the type's pictures to the lists.
    RowComposer(const ImageList *smallIcons, const ImageList *thumbnails, bool largePictures,
                std::function<void(const QString &)> newFileType);
    // Fills the item of a row; makeThumbnail tells whether its stored picture is to be decoded.
    void operator()(const ItemRowFormat::Row &row, ListItem &item, bool &makeThumbnail);

private:
    QString shared(const QString &text);
    int pictureOf(const ImageList *list, QHash<QString, int> &known, const QString &key, int type);
    bool isImageType(const QString &fileType);
    QString sizeText(qint64 bytes);
    QString typeText(const QString &fileType);

    const ImageList *m_small;
    const ImageList *m_large;
    bool m_largePictures;
    std::function<void(const QString &)> m_newFileType;
    QSet<QString> m_fileTypes;       // as read
    QSet<QString> m_foldedFileTypes; // without regard to case
    QHash<QString, QString> m_texts;
    QHash<QString, int> m_smallPositions;
    QHash<QString, int> m_largePositions;
    QHash<QString, bool> m_imageTypes;
    QHash<qint64, QString> m_sizes;
    QHash<QString, QString> m_typeTexts;
};

// The thumbnails a load still has to make, each by the row it belongs to and the stored row it
// comes from. Those of the rows the list shows come first, then the others in the list's order.
// A row is found by its position and checked by its key, so a sort or a delete during the load
// never gives a thumbnail to the wrong item.
class ThumbnailQueue {
public:
    void add(int row, const QString &key, qint64 rowid);
    bool empty() const { return m_left == 0; }
    // Takes the next thumbnail to make: its row in the list now and its stored row. False when
    // none is left (the rows of those left have gone from the list).
    bool takeNext(const ListView *list, int &row, qint64 &rowid);

private:
    struct Entry {
        QString key;
        qint64 rowid = 0;
        int row = -1;
        bool taken = false;
    };
    // The entry's row in the list now, -1 when it is gone.
    int rowOf(const ListView *list, Entry &entry);
    void take(Entry &entry);

    std::vector<Entry> m_entries; // in the order the rows were added
    QHash<QString, int> m_byKey;  // entry of a key
    size_t m_next = 0;            // the first entry that may not be taken yet
    int m_left = 0;
};

} // namespace ItemListFill
