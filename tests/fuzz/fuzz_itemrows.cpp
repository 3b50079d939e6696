// Rows of the item list come from the catalogue, which other tools may write: any text in the Size,
// Width, Height and file columns must turn into what the list shows without harm (a size beyond
// 64 bits included).
#include "fuzzsupport.h"
#include "core/ItemRowFormat.h"

#include <QList>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Fields separated by a TAB: Size, FileType, FileLocation, Width, Height, Type.
    const QList<QByteArray> f = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\t');
    const auto field = [&f](int i) { return i < f.size() ? QString::fromUtf8(f[i]) : QString(); };
    ItemRowFormat::Row row;
    row.ID = QStringLiteral("<ID>1");
    row.Title = field(2);
    row.Size = field(0);
    row.FileType = field(1);
    row.FileLocation = field(2);
    row.Width = field(3);
    row.Height = f.size() > 4 ? QVariant(field(4)) : QVariant();
    row.Type = field(5).toInt();
    row.hasFileData = !f.isEmpty() && !f[0].isEmpty() && f[0].front() != '0';
    const auto exists = [](const QString &) { return true; };
    const auto isImage = [](const QString &t) { return t.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0; };
    // The sanitizers watch the conversions; what is shown needs only to be made.
    ItemRowFormat::Compose(row, exists, isImage);
    return 0;
}
