/*
 * Opens a picture, measures it and decodes it on demand. decode() runs readHeader() itself, so
 * callers may skip that step; format and size stay empty until one of the two has run. Both leave
 * their failure text in m_error.
 */
#include "platform/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

PictureSource::PictureSource(const QString &path) : m_device(std::make_unique<QFile>(path)) {}

PictureSource::PictureSource(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    m_device = std::move(buffer);
}

// Defined here because unique_ptr needs the complete device and reader types to delete them.
PictureSource::~PictureSource() = default;

bool PictureSource::readHeader()
{
    if (m_headerRead)
        return m_size.isValid();
    // Set before opening, so a failed open is not retried; later calls answer from m_size.
    m_headerRead = true;
    if (!m_device->open(QIODevice::ReadOnly)) {
        m_error = m_device->errorString();
        return false;
    }
    m_reader = std::make_unique<QImageReader>(m_device.get());
    m_reader->setDecideFormatFromContent(true);
    // The original loaders never turned pictures by their EXIF orientation.
    m_reader->setAutoTransform(false);
    m_format = m_reader->format().toLower();
    m_size = m_reader->size();
    if (m_format.isEmpty() || !m_size.isValid() || m_size.isEmpty()) {
        m_error = m_reader->errorString();
        // A size such as 0x5 is valid to Qt though empty; resetting it makes later calls fail too.
        m_size = QSize();
        return false;
    }
    return true;
}

QImage PictureSource::decode(QSize target)
{
    if (!readHeader())
        return QImage();
    if (!target.isEmpty() && target != m_size)
        m_reader->setScaledSize(target);
    QImage image;
    if (!m_reader->read(&image) || image.isNull()) {
        m_error = m_reader->errorString();
        return QImage();
    }
    if (!target.isEmpty() && image.size() != target)
        image = ScalePictureSmooth(image, target);
    return image;
}

QImage ScalePictureSmooth(const QImage &image, QSize size)
{
    if (image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
