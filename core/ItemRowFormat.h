// What the item list shows for one row of a category's query: the Name, File Size, Dimensions and
// Type columns, the open-file marker and the pictures.
#pragma once
#include <QString>
#include <QVariant>
#include <functional>

namespace ItemRowFormat {

// The columns the list reads; the stored bytes are never fetched, only whether there are any.
struct Row {
    QString ID;
    QString Title;
    QString Size;     // decimal text
    QString FileType; // extension without dot
    QString FileLocation;
    QVariant Width; // may be null
    QVariant Height;
    int Type = 0;
    bool hasFileData = false;
};

struct Shown {
    QString name;
    QString size;           // "12.50 KB", or "" when the file is neither stored nor found
    QString dimensions;     // "640 x 480" for a picture type
    QString type;           // "PDF", or "BOOK", "TECH", "CATALOG", "VIDEO", "WEB" without a file
    QString tag;            // not empty when the item has a file that can be opened
    QString smallPicture;   // key in imlSmallIcons, "" for none
    QString largePicture;   // key in imlThumbnails for the thumbnails view, "" for none
    bool thumbnail = false; // a stored picture to decode for the thumbnails view
    bool pictureType = false;
};

// The design picture of a documentation type: BOOK, TECHNICAL, CATALOG, VIDEO, LINK, or "".
QString TypePictureKey(int type);
// The Type column of an item without a file.
QString TypeColumnText(int type);

// What composing a row asks of the world and how it writes its texts. A caller filling many rows
// may remember the answers and the texts, which repeat.
class Lookups {
public:
    virtual ~Lookups() = default;
    virtual bool fileExists(const QString &path) = 0;
    virtual bool isImage(const QString &fileType) = 0;
    // FormatFileSize of a row's Size (decimal text, read as a whole number).
    virtual QString sizeText(const QString &size);
    // A file type in upper case, as the Type column shows it.
    virtual QString typeText(const QString &fileType);
    // "640 x 480".
    virtual QString dimensionsText(qint64 width, qint64 height);
};

Shown Compose(const Row &row, Lookups &lookups);
// fileExists answers for a referenced file; isImage for a file type.
Shown Compose(const Row &row, const std::function<bool(const QString &)> &fileExists,
              const std::function<bool(const QString &)> &isImage);

// The tooltip over an item: its title, "Dimensions: ..." when there are any, "Type: ..." and
// "Size: ...", one per line; "" when the size text reads as 0 or less.
QString TooltipText(const QString &name, const QString &size, const QString &dimensions, const QString &type);

} // namespace ItemRowFormat
