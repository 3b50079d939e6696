// Pictures come from the user's disk and from the catalogue: any bytes must measure or be refused
// cleanly, and a small picture that measures must decode at its size or a reduced one.
#include "fuzzsupport.h"
#include "platform/picture.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    PictureSource source(bytes);
    if (!source.readHeader()) {
        fuzz::check(!source.size().isValid(), "a refused picture with a size");
        return 0;
    }
    fuzz::check(!source.format().isEmpty() && !source.size().isEmpty(), "a measured picture without format or size");
    // Decoding is bounded to small pictures so that a run measures many inputs rather than a few huge ones.
    const QSize full = source.size();
    if (qint64(full.width()) * full.height() > 256 * 256)
        return 0;
    const QSize half(qMax(1, full.width() / 2), qMax(1, full.height() / 2));
    const QImage image = source.decode(half);
    fuzz::check(image.isNull() || image.size() == half, "a decoded picture at the wrong size");
    return 0;
}
