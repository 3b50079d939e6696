#include "dialogs/SlidePicture.h"

#include "core/DocumentItem.h"
#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basImage.h"
#include "platform/db.h"
#include "platform/picture.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <limits>

namespace {

constexpr quint32 kWhite = 0x00FFFFFF;
// Enough of a stored file to recognise a picture by its signature.
constexpr qint64 kSignatureBytes = 64 * 1024;

// The size rule of the show: own size when it fits, else the too-large sides cut to the maximum.
template <typename Render>
QImage renderForWindow(QSize own, float maxWidth, float maxHeight, quint32 backColor, Render render)
{
    if (own.isEmpty())
        return QImage();
    int width = -1, height = -1;
    if (own.width() <= maxWidth && own.height() <= maxHeight)
        return render(width, height, kWhite, false);
    width = own.width() > maxWidth ? int(RoundHalfEven(maxWidth)) : own.width();
    height = own.height() > maxHeight ? int(RoundHalfEven(maxHeight)) : own.height();
    width = std::max(width, 1);
    height = std::max(height, 1);
    return render(width, height, backColor, true);
}

QImage fromBytes(const QByteArray &bytes, float maxWidth, float maxHeight, quint32 backColor)
{
    PictureSource source(bytes);
    if (!source.readHeader())
        return QImage();
    return renderForWindow(
        source.size(), maxWidth, maxHeight, backColor,
        [&bytes](int &w, int &h, quint32 back, bool keep) { return LoadPictureFromBytes(bytes, w, h, back, keep); });
}

QImage fromFile(const QString &path, float maxWidth, float maxHeight, quint32 backColor)
{
    PictureSource source(path);
    if (!source.readHeader())
        return QImage();
    return renderForWindow(
        source.size(), maxWidth, maxHeight, backColor,
        [&path](int &w, int &h, quint32 back, bool keep) { return LoadPictureFromFile(path, w, h, back, keep); });
}

// The stored file of a row, or a null array when its first bytes are no picture's: a large
// document in the list is never read whole just to find that it cannot be shown.
QByteArray storedPictureBytes(qint64 rowid)
{
    std::unique_ptr<db::Blob> blob = OpenStoredFile(rowid);
    const qint64 size = blob->size();
    QByteArray head(int(std::min(size, kSignatureBytes)), Qt::Uninitialized);
    blob->read(head.data(), int(head.size()), 0);
    QBuffer probe(&head);
    probe.open(QIODevice::ReadOnly);
    if (QImageReader::imageFormat(&probe).isEmpty())
        return QByteArray();
    if (size > std::numeric_limits<int>::max())
        return QByteArray();
    QByteArray bytes(int(size), Qt::Uninitialized);
    blob->read(bytes.data(), int(size), 0);
    return bytes;
}

QByteArray placeholderBytes()
{
    static const QByteArray bytes = [] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        NoImagePicture().save(&buffer, "PNG");
        return png;
    }();
    return bytes;
}

} // namespace

SlidePicture LoadSlidePicture(const QString &itemID, float maxWidth, float maxHeight, quint32 backColor)
{
    SlidePicture slide;
    if (itemID.trimmed().isEmpty())
        return slide;
    if (!CatalogueIsOpen())
        raiseError(vberr::ObjectNotSet);
    const ItemFileInfo item = ReadItemFileInfo(itemID);
    if (!item.found)
        return slide;
    const QString &location = item.location;
    if (item.type == dtWebLink) {
        slide.found = true; // a link names a page, not a picture: the slide stays empty
    } else if (item.storedLength > 0) {
        slide.found = true;
        const QByteArray bytes = storedPictureBytes(item.rowid);
        if (!bytes.isNull())
            slide.picture = fromBytes(bytes, maxWidth, maxHeight, backColor);
    } else if (!location.isEmpty() && QFileInfo(location).isFile()) {
        slide.found = true;
        slide.picture = fromFile(location, maxWidth, maxHeight, backColor);
    } else {
        slide.found = true;
        slide.picture = fromBytes(placeholderBytes(), maxWidth, maxHeight, backColor);
    }
    return slide;
}
