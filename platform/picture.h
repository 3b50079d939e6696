// Picture files and stored picture bytes through Qt's image decoders, standing in for the system's
// picture loader and GDI+: measuring reads only the header, decoding starts at a reduced size where the
// format allows it (JPEG scales while it decodes) and smooth scaling does the rest.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

class QIODevice;
class QImageReader;

class PictureSource {
public:
    // A picture file, or picture bytes held in memory (copied by reference, not by value).
    explicit PictureSource(const QString &path);
    explicit PictureSource(const QByteArray &bytes);
    ~PictureSource();
    PictureSource(const PictureSource &) = delete;
    PictureSource &operator=(const PictureSource &) = delete;

    // Reads the header only. The format is decided by the content, not by the file name.
    bool readHeader();
    // Lower-case format name as Qt's decoders call it ("jpeg", "gif", "bmp", "ico", "cur", "png", ...).
    QByteArray format() const { return m_format; }
    QSize size() const { return m_size; }

    // Decodes the picture scaled to target (aspect ratio as given), or at its own size when target is
    // empty. Returns a null image on failure; errorString() then says why.
    QImage decode(QSize target);
    QString errorString() const { return m_error; }

private:
    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<QImageReader> m_reader;
    QByteArray m_format;
    QSize m_size;
    QString m_error;
    bool m_headerRead = false;
};

// Smooth (area-averaging) scaling of an already decoded picture to exactly `size`.
QImage ScalePictureSmooth(const QImage &image, QSize size);
