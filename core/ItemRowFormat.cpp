#include "core/ItemRowFormat.h"

#include "core/basPublic.h"
#include "platform/vbconv.h"

#include <cmath>
#include <limits>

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
    if (plain)
        return n;
    // Text another tool stored may lie beyond 64 bits (or be no number at all): it is held at the
    // nearest value there is, never converted out of range.
    const double v = RoundHalfEven(Val(text));
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return 0; // no file has a size below nothing
    return qint64(v);
}

static qint64 wholeNumber(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return v.toLongLong();
    default: return wholeNumber(v.toString());
    }
}

QString Lookups::sizeText(const QString &size) { return FormatFileSize(wholeNumber(size)); }

QString Lookups::typeText(const QString &fileType) { return fileType.toUpper(); }

QString Lookups::dimensionsText(qint64 width, qint64 height)
{
    return QString::number(width) + QStringLiteral(" x ") + QString::number(height);
}

Shown Compose(const Row &row, const std::function<bool(const QString &)> &fileExists,
              const std::function<bool(const QString &)> &isImage)
{
    struct Given : Lookups {
        const std::function<bool(const QString &)> &exists;
        const std::function<bool(const QString &)> &image;
        Given(const std::function<bool(const QString &)> &e, const std::function<bool(const QString &)> &i)
            : exists(e), image(i)
        {
        }
        bool fileExists(const QString &path) override { return exists && exists(path); }
        bool isImage(const QString &fileType) override { return image && image(fileType); }
    } given(fileExists, isImage);
    return Compose(row, given);
}

Shown Compose(const Row &row, Lookups &lookups)
{
    Shown s;
    s.name = row.Title;
    const bool hasFile = row.hasFileData || !row.FileLocation.isEmpty();
    s.pictureType = !row.FileType.isEmpty() && lookups.isImage(row.FileType);
    const QString typeKey = TypePictureKey(row.Type);

    if (hasFile) {
        if (row.hasFileData) {
            s.tag = QStringLiteral("stored");
            s.size = lookups.sizeText(row.Size);
        } else if (lookups.fileExists(row.FileLocation)) {
            s.tag = row.FileLocation;
            s.size = lookups.sizeText(row.Size);
        }
        s.type = lookups.typeText(row.FileType);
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
        s.dimensions = lookups.dimensionsText(wholeNumber(row.Width), wholeNumber(row.Height));
    return s;
}

QString TooltipText(const QString &name, const QString &size, const QString &dimensions, const QString &type)
{
    if (Val(size) <= 0)
        return QString();
    QString text = name + QStringLiteral("\r\n");
    if (!dimensions.isEmpty())
        text += QStringLiteral("Dimensions: ") + dimensions + QStringLiteral("\r\n");
    text += QStringLiteral("Type: ") + type + QStringLiteral("\r\nSize: ") + size;
    return text;
}

} // namespace ItemRowFormat
