// What a load of the item list builds as it reads the category's rows: the list items, and the
// queue of thumbnails still to be made.
#pragma once
#include "core/ItemRowFormat.h"
#include "platform/listitemmodel.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

class ImageList;
class ListView;

namespace ItemListFill {

// Turns rows of the category's query into list items. A large category repeats a few file types,
// sizes and dimensions many times over: what is known of a file type is worked out once, and equal
// texts share one copy.
class RowComposer : private ItemRowFormat::Lookups {
public:
    // largePictures: the list is in the thumbnails view, so items take large pictures too.
    // newFileType: called once for each file type (without regard to case) before its first
    // row's pictures are looked up, to add the type's pictures to the lists.
    RowComposer(const ImageList *smallIcons, const ImageList *thumbnails, bool largePictures,
                std::function<void(const QString &)> newFileType);
    // Fills the item of a row; makeThumbnail tells whether its stored picture is to be decoded.
    void operator()(const ItemRowFormat::Row &row, ListItem &item, bool &makeThumbnail);

private:
    struct FileTypeFacts {
        QString typeText;
        bool image = false;
        int smallPicture = -1; // positions, -1 until first asked for
        int largePicture = -1;
    };
    FileTypeFacts &factsOf(const QString &fileType);
    QString shared(const QString &text);
    int pictureOf(const ImageList *list, const QString &key, int type, bool large);
    int designPicture(const ImageList *list, const QString &key);
    QStringList subItems(QString size, QString dimensions, QString type);

    bool fileExists(const QString &path) override;
    bool isImage(const QString &fileType) override;
    QString sizeText(const QString &size) override;
    QString typeText(const QString &fileType) override;
    QString dimensionsText(qint64 width, qint64 height) override;

    const ImageList *m_small;
    const ImageList *m_large;
    bool m_largePictures;
    std::function<void(const QString &)> m_newFileType;
    std::vector<FileTypeFacts> m_facts;
    QHash<QString, int> m_factsOf;   // by the type as read
    QSet<QString> m_foldedFileTypes; // the types met, without regard to case
    // The types met last, by their text's storage: rows read from the catalogue share it.
    struct Recent {
        QString fileType;
        int facts = 0;
    };
    std::vector<Recent> m_recent;
    QHash<QString, int> m_smallDesign; // design pictures' positions by key
    QHash<QString, int> m_largeDesign;
    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_sizes;    // by the Size column's text
    QString m_lastSize, m_lastSizeText; // the last, by the text's storage
    QHash<quint64, QString> m_dimensions;
    // The sub-item texts of rows, one list for each combination met: by the texts' storage.
    struct SubItemsKey {
        const QChar *size, *dimensions, *type;
        friend bool operator==(const SubItemsKey &a, const SubItemsKey &b)
        {
            return a.size == b.size && a.dimensions == b.dimensions && a.type == b.type;
        }
        friend size_t qHash(const SubItemsKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.size, k.dimensions, k.type);
        }
    };
    QHash<SubItemsKey, QStringList> m_subItems;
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
