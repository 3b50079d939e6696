/*
 * Turns one item row into the texts and picture keys a list shows for it. Compose is the centre:
 * it decides whether the row has a file, then fills the columns from the file or, without one,
 * from the documentation type through the two lookup functions. File checks, size formatting and
 * type names come in as callbacks, and no state is kept between calls. TooltipText works on the
 * finished texts.
 */
#include "mainwindow/ItemRowFormat.h"

#include "core/basPublic.h"
#include "platform/vbconv.h"

namespace ItemRowFormat {

QString TypePictureKey(int type)
{
    switch (type) {
    case 0: return QStringLiteral("BOOK");
    case 1: return QStringLiteral("TECHNICAL");
    case 2: return QStringLiteral("CATALOG");
    case 3: return QStringLiteral("VIDEO");
    case 4: return QStringLiteral("LINK");
    default: return QString();
    }
}

// Differs from the picture keys for 1 (TECH, not TECHNICAL) and 4 (WEB, not LINK), so the two
// tables can't stand in for each other.
QString TypeColumnText(int type)
{
    switch (type) {
    case 0: return QStringLiteral("BOOK");
    case 1: return QStringLiteral("TECH");
    case 2: return QStringLiteral("CATALOG");
    case 3: return QStringLiteral("VIDEO");
    case 4: return QStringLiteral("WEB");
    default: return QString();
    }
}

static qint64 wholeNumber(const QString &text)
{
    // Sizes and dimensions are almost always plain whole numbers, which Val reads the same way.
    bool plain = false;
    const qint64 n = text.toLongLong(&plain);
    // Text such as "2.5" fails the plain parse, goes through Val and rounds half to even, giving
    // 2.
    return plain ? n : qint64(RoundHalfEven(Val(text)));
}

static qint64 wholeNumber(const QVariant &v)
{
    // A null width or height counts as 0, so a picture without stored dimensions shows "0 x 0".
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return v.toLongLong();
    default: return wholeNumber(v.toString());
    }
}

Shown Compose(const Row &row, const std::function<bool(const QString &)> &fileExists,
              const std::function<bool(const QString &)> &isImage, const std::function<QString(qint64)> &formatSize,
              const std::function<QString(const QString &)> &typeText)
{
    const auto sizeText = [&](qint64 bytes) { return formatSize ? formatSize(bytes) : FormatFileSize(bytes); };
    Shown s;
    s.name = row.Title;
    const bool hasFile = row.hasFileData || !row.FileLocation.isEmpty();
    s.pictureType = !row.FileType.isEmpty() && isImage && isImage(row.FileType);
    const QString typeKey = TypePictureKey(row.Type);

    if (hasFile) {
        // Stored bytes win, and fileExists is then not called. A referenced file that isn't found
        // leaves tag and size empty but still gets its type and pictures.
        if (row.hasFileData) {
            s.tag = QStringLiteral("stored");
            s.size = sizeText(wholeNumber(row.Size));
        } else if (fileExists && fileExists(row.FileLocation)) {
            s.tag = row.FileLocation;
            s.size = sizeText(wholeNumber(row.Size));
        }
        s.type = typeText ? typeText(row.FileType) : row.FileType.toUpper();
        // A file without a type has no shell picture: its documentation type's picture stands in.
        const QString fileKey = row.FileType.isEmpty() ? typeKey : row.FileType;
        s.smallPicture = fileKey;
        s.largePicture = fileKey;
        // Only stored bytes make a thumbnail; a referenced picture keeps its type picture.
        s.thumbnail = s.pictureType && row.hasFileData;
    } else {
        s.type = TypeColumnText(row.Type);
        s.smallPicture = typeKey;
        s.largePicture = typeKey;
    }
    if (s.pictureType)
        s.dimensions = QString::number(wholeNumber(row.Width)) + QStringLiteral(" x ")
                       + QString::number(wholeNumber(row.Height));
    return s;
}

QString TooltipText(const QString &name, const QString &size, const QString &dimensions, const QString &type)
{
    // Val reads the number leading the formatted size; an empty size gives 0, so such a row has no
    // tooltip.
    if (Val(size) <= 0)
        return QString();
    QString text = name + QStringLiteral("\r\n");
    if (!dimensions.isEmpty())
        text += QStringLiteral("Dimensions: ") + dimensions + QStringLiteral("\r\n");
    text += QStringLiteral("Type: ") + type + QStringLiteral("\r\nSize: ") + size;
    return text;
}

} // namespace ItemRowFormat
