/*
 * Gives a test a new catalogue in its own folder and opens it as the program's current database.
 * The constructor points the global state at it, and the methods that store or look up rows go
 * through g.oConnection with plain SQL, so a test can compare what the program did with what the
 * tables hold. Because that connection and the cached tree text are global, only one fixture can
 * be in use at a time. The row methods need the opening to have worked, which m_ok records.
 */
#include "support/browsefixture.h"

#include "core/Globals.h"
#include "core/basDatabase.h"
#include "platform/apppath.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>

BrowseFixture::BrowseFixture()
{
    SetAppPath(m_dir.path());
    m_path = m_dir.filePath(QStringLiteral("data.mdb"));
    // A connection or tree text left from earlier use would otherwise still describe another
    // catalogue.
    g.oConnection.reset();
    g.g_TreeXml.clear();
    m_ok = CreateDatabase(m_path, false) && OpenDatabase(m_path);
    // The extension list is global and outlives the fixture, so a later fixture finds it filled
    // and does not add the same keys again.
    if (g.oImageExtensions.Count() == 0) {
        for (const char *e : {"gif", "jpg", "jpeg", "bmp", "tif", "tiff", "pcx"})
            g.oImageExtensions.Add(QLatin1String(e), QLatin1String(e));
    }
}

// The body runs before the members are destroyed, so the fixture lets go of the connection while
// m_dir still exists.
BrowseFixture::~BrowseFixture()
{
    g.oConnection.reset();
    g.g_TreeXml.clear();
}

void BrowseFixture::addItem(const ItemSpec &item)
{
    // The variant's type decides how a value is stored: a price given as the double 12.5 is bound
    // as currency, the int 12 as a plain integer, and the text "12.5" as text. An unset variant
    // gives a default db::Value.
    const auto orNull = [](const QVariant &v) -> db::Value {
        if (!v.isValid())
            return db::Value();
        if (v.typeId() == QMetaType::QDate)
            return db::Value(v.toDate());
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            return db::Value(v.toLongLong());
        if (v.typeId() == QMetaType::Double)
            return db::Value(db::Currency::fromDouble(v.toDouble()));
        return db::Value(v.toString());
    };
    // Tests for null, not for empty: an empty but non-null array is still bound as bytes.
    const auto bytesOrNull = [](const QByteArray &b) { return b.isNull() ? db::Value() : db::Value(b); };
    // The 28 columns take 26 bound values, since HEXID and Quantity are literals in the statement.
    // The values are matched by position, so a new column needs its place in all three lists.
    g.oConnection->execute(
        QStringLiteral("INSERT INTO [Documents] ([ID],[Title],[Size],[FileType],[HEXID],[Category],[Publisher],"
                       "[ISBNNumber],[Source],[Genre],[Rating],[Condition],[Width],[Height],[Quantity],[RunningTime],"
                       "[Stars],[Type],[Sold],[PublishDate],[PurchaseDate],[SellDate],[PurchasePrice],[SellPrice],"
                       "[Description],[FileLocation],[FileData],[IconData]) VALUES "
                       "(?,?,?,?,'',?,?,?,?,?,?,?,?,?,1,?,?,?,?,?,?,?,?,?,?,?,?,?);"),
        {item.id,
         item.title,
         item.size.isEmpty() ? db::Value() : db::Value(item.size),
         item.fileType.isEmpty() ? db::Value() : db::Value(item.fileType),
         item.category,
         item.publisher,
         item.isbn,
         item.source,
         item.genre,
         item.rating,
         item.condition,
         orNull(item.width),
         orNull(item.height),
         orNull(item.runningTime),
         orNull(item.stars),
         item.type,
         item.sold,
         item.publishDate.isValid() ? orNull(item.publishDate) : db::Value(QString(QLatin1String(""))),
         db::Value(QDate(2010, 3, 14)),
         orNull(item.sellDate),
         orNull(item.purchasePrice),
         orNull(item.sellPrice),
         item.description,
         item.fileLocation,
         bytesOrNull(item.fileData),
         bytesOrNull(item.iconData)});
}

QString BrowseFixture::storedTree() const
{
    return g.oConnection->scalar(QStringLiteral("SELECT [XML] FROM [Tree];")).toString();
}

int BrowseFixture::treeRows() const
{
    return int(g.oConnection->scalar(QStringLiteral("SELECT count(*) FROM [Tree];")).toInt64());
}

// Clearing the table first leaves exactly one row, whatever was there. The cached text is dropped
// too, so that it cannot stand in for the new row.
void BrowseFixture::setStoredTree(const QString &xml)
{
    g.oConnection->execute(QStringLiteral("DELETE FROM [Tree];"));
    g.oConnection->execute(QStringLiteral("INSERT INTO [Tree] ([XML]) VALUES (?);"), {xml});
    g.g_TreeXml.clear();
}

// An id without a row gives a null string.
QString BrowseFixture::titleOf(const QString &id) const
{
    auto rs = g.oConnection->query(QStringLiteral("SELECT [Title] FROM [Documents] WHERE [ID]=?;"), {id});
    if (rs->recordCount() == 0)
        return QString();
    rs->moveFirst();
    return rs->field(0).toString() + QString(QLatin1String(""));
}

QString BrowseFixture::categoryOf(const QString &id) const
{
    auto rs = g.oConnection->query(QStringLiteral("SELECT [Category] FROM [Documents] WHERE [ID]=?;"), {id});
    if (rs->recordCount() == 0)
        return QString();
    rs->moveFirst();
    return rs->field(0).toString() + QString(QLatin1String(""));
}

int BrowseFixture::itemCount() const
{
    return int(g.oConnection->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt64());
}

// The gradient makes the pixels differ across the picture. A width or height of 0 gives a null
// image, which is not saved, so the result is empty.
QByteArray BrowseFixture::jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    p.fillRect(image.rect(), gradient);
    // The painter has to finish with the image before it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

ItemSpec item(const QString &id, const QString &title, const QString &category)
{
    ItemSpec s;
    s.id = id;
    s.title = title;
    s.category = category;
    return s;
}

// The title follows from the id: "A1" is titled "Title A1".
ItemSpec filedItem(const QString &id, const QString &category)
{
    return item(id, QStringLiteral("Title ") + id, category);
}
