// Picture engine and CRC-32: file properties, picture measuring and loading at a requested size,
// and the checksum that identifies an embedded file.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>
#include <cstdint>

class QRect;

// --- File properties and picture measuring ---------------------------------------------------

// True when the file exists: size = its length, extension = its extension without dot ("" when
// none), width and height = its pixel size when it measures as a picture (else they keep their values).
bool GetFileProperties(const QString &path, QString &extension, qint64 &size, float &width, float &height);

// True when the file is a bitmap, icon, cursor, GIF or JPEG picture (decided by its content), with its
// pixel size. Only the header is read.
bool IsValidPicture(const QString &path, float &width, float &height);

// Whether the extension (dots ignored, any letter case) is one of the picture extensions.
bool IsImageExtension(const QString &extension);

// --- Loading pictures at a requested size ----------------------------------------------------

// Loads the picture at path into a width x height image filled with backColor (0x00BBGGRR), the picture
// fitted and centred (keepAspect) or stretched over it. Width or height -1 loads at the picture's own
// size and hands that size back. The decoder works at the reduced size where the format allows it.
// A picture that cannot be loaded is reported as error 999 "Error loading picture " + path and gives a
// null image. User-interface thread only (it reports); worker threads use LoadPictureFromBytes or
// LoadPictureFromFile.
QImage LoadPictureGDIPlus(QString &path, int &width, int &height, quint32 backColor, bool &keepAspect);

// The same result as LoadPictureGDIPlus, for stored picture bytes in memory (FileData, IconData) or a
// file, without any report: on failure a null image and, when asked, the reason. Safe on any thread,
// so the item views and the details panel can make their thumbnails on worker threads. Width or height
// -1 loads at the picture's own size and hands it back.
QImage LoadPictureFromBytes(const QByteArray &bytes, int &width, int &height, quint32 backColor, bool keepAspect,
                            QString *error = nullptr);
QImage LoadPictureFromFile(const QString &path, int &width, int &height, quint32 backColor, bool keepAspect,
                           QString *error = nullptr);

// The steps of LoadPictureGDIPlus. InitDC: a width x height bitmap filled with the background colour.
QImage InitDC(int width, int height, quint32 backColor);
// Draws the decoded picture into the rectangle of the bitmap that LoadPictureGDIPlus worked out
// (fitted and centred, or the whole bitmap when stretched).
bool GDIPlusResize(QImage &bitmap, const QImage &picture, const QRect &target);
// Hands out the drawn bitmap.
QImage GetBitmap(QImage &bitmap);
// The picture object returned to the caller.
QImage CreatePicture(const QImage &bitmap);

// Fits a source size into a box keeping the aspect ratio (smaller pictures are enlarged); each output
// rounded halves to even. A zero height is reported as a division error and leaves the outputs as they were.
void GetImageResizeCoordinates(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int &outWidth,
                               int &outHeight);

// The placeholder picture for an item whose file is missing: one fixed 200 x 200 picture.
QImage NoImagePicture();

// --- CRC-32 ----------------------------------------------------------------------------------
// The standard CRC-32 of zlib and PNG (check value 0xCBF43926).

// Builds the lookup tables once per process; later calls do nothing.
void InitializeCRC32();

// One running checksum. Every checksum has its own register, so checksums never disturb each other.
class CRC32 {
public:
    CRC32() { Clear(); }
    // Presets the register.
    void Clear() { m_register = 0xFFFFFFFFu; }
    // Adds bytes to the running checksum and returns the checksum so far as a signed 32-bit value.
    qint32 AddBytesToCRC(const void *data, qint64 length);
    qint32 AddBytesToCRC(const QByteArray &bytes) { return AddBytesToCRC(bytes.constData(), bytes.size()); }
    qint32 value() const { return qint32(~m_register); }

private:
    quint32 m_register;
};

// The checksum of one byte array.
qint32 CalculateBytes(const QByteArray &bytes);

// The checksum of a file, read in chunks: an int value, an empty (invalid) value for an empty file, or
// the text "00000000" when the file is missing or unreadable.
QVariant CalculateFileCRC(const QString &path);

// The stored form (HEXID): upper-case hexadecimal without leading zeros; an empty value and the failure
// text "00000000" both give "0".
QString CRCToHexID(const QVariant &crc);

// The raw engine for callers that stream: the register after adding length bytes (preset 0xFFFFFFFF,
// final complement left to the caller).
quint32 UpdateCRC32Register(quint32 reg, const void *data, std::size_t length);
