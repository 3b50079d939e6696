/*
 * Measures picture files and renders them into bitmaps of a wanted size, fitted and centred on a
 * background colour. Rendering runs in steps: read the header, settle the size, work out the
 * target rectangle, decode at that size, then draw onto a filled canvas. The internal helpers
 * raise errors; the public functions either trap them or, when loading from bytes or a file, hand
 * the text back to the caller. Width and height are passed by reference, so a caller that gives -1
 * learns the size used.
 */
#include "core/basImage.h"

#include "core/Globals.h"
#include "core/basError.h"
#include "platform/color.h"
#include "platform/fs.h"
#include "platform/picture.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

namespace {

constexpr long kErrLoadPicture = 999;

int roundHalfEven(double value) { return int(RoundHalfEven(value)); }

// A floating-point division as the original performed it: x/0 is error 11, 0/0 error 6.
double divide(double numerator, double denominator)
{
    // In C++ a floating-point division by zero raises nothing and yields infinity or NaN, which
    // would then be rounded into a size.
    if (denominator == 0)
        raiseError(numerator == 0 ? vberr::Overflow : 11);
    return numerator / denominator;
}

// Compares the two width-to-height ratios to find the side that limits. A 400x200 picture in a
// 100x100 box has 2 against 1, so the width fills the box and the result is 100x50; a 200x400
// picture gives 50x100.
void fitSize(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int &outWidth, int &outHeight)
{
    const double a = divide(sourceWidth, sourceHeight);
    const double b = divide(boxWidth, boxHeight);
    if (b < a) {
        outWidth = roundHalfEven(boxWidth);
        outHeight = roundHalfEven(boxWidth / a);
    } else {
        outWidth = roundHalfEven(boxHeight * a);
        outHeight = roundHalfEven(boxHeight);
    }
}

// Where the picture goes in a width x height bitmap: fitted and centred, or the whole bitmap.
QRect targetRect(QSize source, int width, int height, bool keepAspect)
{
    if (!keepAspect)
        return QRect(0, 0, width, height);
    int w = 0, h = 0;
    fitSize(source.width(), source.height(), width, height, w, h);
    // Half of the space left goes before the picture: 100x50 in a 100x100 box starts at 0,25. An
    // odd remainder rounds to the even number, so 5 left gives 2 and 7 gives 4.
    return QRect(roundHalfEven((width - w) / 2.0), roundHalfEven((height - h) / 2.0), w, h);
}

QImage makeCanvas(int width, int height, quint32 backColor)
{
    if (width <= 0 || height <= 0)
        raiseError(vberr::InvalidProcedureCall);
    QImage bitmap(width, height, QImage::Format_RGB32);
    if (bitmap.isNull())
        raiseError(vberr::OutOfMemory);
    // A new QImage holds undefined pixels. The fill also supplies the margins and what shows
    // through transparent parts of the picture.
    bitmap.fill(ToQColor(backColor));
    return bitmap;
}

void drawInto(QImage &bitmap, const QImage &picture, const QRect &target)
{
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A picture decoded at its target size is drawn as it is, which spares a second scaling.
    if (picture.size() == target.size())
        painter.drawImage(target.topLeft(), picture);
    else
        painter.drawImage(target, ScalePictureSmooth(picture, target.size()));
}

// Steps 1 and 2: reads the header, settles the size (-1 = the picture's own) and decodes the picture
// straight at the size it will be drawn, so the decoder skips what it can. Raises error 999 when the
// picture cannot be loaded.
QImage decodeForBox(PictureSource &source, const QString &name, int &width, int &height, bool keepAspect, QRect &target)
{
    const QString loadError = QStringLiteral("Error loading picture ") + name;
    if (!source.readHeader())
        raiseError(kErrLoadPicture, loadError);
    // One -1 replaces both values: -1 by 300 for a 640x480 picture becomes 640x480, not a size
    // scaled to the height of 300.
    if (width == -1 || height == -1) {
        width = source.size().width();
        height = source.size().height();
    }
    if (width <= 0 || height <= 0)
        raiseError(vberr::InvalidProcedureCall);
    // Has to come after the size is settled and before decoding, since the decoder is given the
    // size of this rectangle.
    target = targetRect(source.size(), width, height, keepAspect);
    QImage picture = source.decode(target.size());
    if (picture.isNull())
        raiseError(kErrLoadPicture, loadError);
    return picture;
}

QImage renderPicture(PictureSource &source, const QString &name, int &width, int &height, quint32 backColor,
                     bool keepAspect)
{
    QRect target;
    const QImage picture = decodeForBox(source, name, width, height, keepAspect, target);
    QImage bitmap = makeCanvas(width, height, backColor);
    drawInto(bitmap, picture, target);
    return bitmap;
}

// Reports nothing to the user: a failure gives a null image, with its description in error when
// the caller passed one.
QImage renderQuietly(PictureSource &source, const QString &name, int &width, int &height, quint32 backColor,
                     bool keepAspect, QString *error)
{
    try {
        return renderPicture(source, name, width, height, backColor, keepAspect);
    } catch (const VbError &e) {
        if (error)
            *error = e.description();
    }
    return QImage();
}

} // namespace

bool GetFileProperties(const QString &path, QString &extension, qint64 &size, float &width, float &height)
{
    return trappedOr(QStringLiteral("Tovrin - basImage.GetFileProperties"), false, [&] {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile())
            return false;
        size = info.size();
        extension = FileSystemObject().GetExtensionName(path);
        // The result is ignored on purpose: a file that is no picture still has a size and an
        // extension, and width and height then keep what the caller put in them.
        IsValidPicture(path, width, height);
        return true;
    });
}

bool IsValidPicture(const QString &path, float &width, float &height)
{
    return trappedOr(QStringLiteral("Tovrin - basMain.IsValidPicture"), false, [&] {
        // Every picture the engine reads is measured (PNG and TIFF as well as bitmaps, icons, GIF and
        // JPEG), so that the report and the stored sizes never show a picture as 0 by 0.
        PictureSource source(path);
        if (!source.readHeader() || source.size().isEmpty())
            return false;
        width = float(source.size().width());
        height = float(source.size().height());
        return true;
    });
}

bool IsImageExtension(const QString &extension)
{
    return trappedOr(QStringLiteral("Tovrin - basMain.IsValidPicture"), false, [&] {
        // Dots are removed and case is ignored, so ".JPG", "jpg" and "Jpg" look up the same key.
        QString key = extension;
        key.remove(QLatin1Char('.'));
        return g.oImageExtensions.Exists(key.toLower());
    });
}

QImage LoadPictureGDIPlus(QString &path, int &width, int &height, quint32 backColor, bool &keepAspect)
{
    return trappedOr(QStringLiteral("Tovrin - basImage.LoadPictureGDIPlus"), QImage(), [&] {
        PictureSource source(path);
        QRect target;
        const QImage picture = decodeForBox(source, path, width, height, keepAspect, target);
        // 3.-6.
        QImage bitmap = InitDC(width, height, backColor);
        // InitDC and GDIPlusResize trap their own errors, so a failure in them arrives as a null
        // bitmap or False and has to be tested here.
        if (bitmap.isNull() || !GDIPlusResize(bitmap, picture, target))
            return QImage();
        return CreatePicture(GetBitmap(bitmap));
    });
}

QImage LoadPictureFromBytes(const QByteArray &bytes, int &width, int &height, quint32 backColor, bool keepAspect,
                            QString *error)
{
    PictureSource source(bytes);
    return renderQuietly(source, QString(), width, height, backColor, keepAspect, error);
}

QImage LoadPictureFromFile(const QString &path, int &width, int &height, quint32 backColor, bool keepAspect,
                           QString *error)
{
    PictureSource source(path);
    return renderQuietly(source, path, width, height, backColor, keepAspect, error);
}

QImage InitDC(int width, int height, quint32 backColor)
{
    return trappedOr(QStringLiteral("Tovrin - basImage.InitDC"), QImage(),
                     [&] { return makeCanvas(width, height, backColor); });
}

bool GDIPlusResize(QImage &bitmap, const QImage &picture, const QRect &target)
{
    return trappedOr(QStringLiteral("Tovrin - basImage.GDIPlusResize"), false, [&] {
        if (bitmap.isNull() || picture.isNull())
            raiseError(vberr::InvalidProcedureCall);
        drawInto(bitmap, picture, target);
        return true;
    });
}

QImage GetBitmap(QImage &bitmap)
{
    QImage out;
    // Moves the picture out without copying pixels; the caller's bitmap is null afterwards.
    out.swap(bitmap);
    return out;
}

QImage CreatePicture(const QImage &bitmap) { return bitmap; }

void GetImageResizeCoordinates(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int &outWidth,
                               int &outHeight)
{
    trapped(QStringLiteral("Tovrin - basImage.GetImageResizeCoordinates"), [&] {
        // Works on local values, so when a zero height raises in divide, the caller's outputs stay
        // unchanged.
        int w = 0, h = 0;
        fitSize(sourceWidth, sourceHeight, boxWidth, boxHeight, w, h);
        outWidth = w;
        outHeight = h;
    });
}

QImage NoImagePicture()
{
    // Drawn once: a pale frame around a grey landscape, the conventional sign for "no picture".
    static const QImage picture = [] {
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(QColor(0xF4, 0xF4, 0xF4));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(40, 50, 120, 100));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC8, 0xC8, 0xC8));
        p.drawEllipse(QPointF(128, 80), 11, 11);
        QPainterPath hills;
        hills.moveTo(42, 148);
        hills.lineTo(82, 96);
        hills.lineTo(108, 128);
        hills.lineTo(124, 112);
        hills.lineTo(158, 148);
        hills.closeSubpath();
        p.drawPath(hills);
        return img;
    }();
    // QImage shares its pixels until one copy is changed, so a caller may alter its copy without
    // touching the one kept here.
    return picture;
}
