/*
 * Moves an item's attached file and picture from disk into the Documents table and back. Saving
 * first settles what happens to both files, writes the row with zero-filled space of the right
 * length, then streams the bytes into that space inside the same transaction; the sources may be
 * deleted after the commit. Exporting finds the row by ID and yields a link, the extracted file,
 * the referenced file or a placeholder picture. Both directions work on the shared connection
 * g.oConnection. The helpers report trouble by raising, and the traps in the public functions turn
 * that into a False result.
 */
#include "core/basDatabaseItems.h"

#include "core/Globals.h"
#include "core/ICatalogueUser.h"
#include "core/basError.h"
#include "core/basDatabase.h"
#include "core/basImage.h"
#include "core/basPublic.h"
#include "platform/fs.h"
#include <cerrno>
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/pointer.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace {

const QString kTable = QStringLiteral("Documents");
// 1,048,576 bytes: files are read and copied in pieces of this size, so the memory used does not
// grow with the file.
constexpr qint64 kChunk = qint64(1) << 20;
// Room kept for a row's other columns beside its stored file and picture.
constexpr qint64 kRowReserve = qint64(1) << 20;

// ADO's text for an operation that needs a current row.
[[noreturn]] void raiseNoCurrentRecord()
{
    raiseError(vberr::NoCurrentRecord,
               QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                              "Requested operation requires a current record."));
}

// Gives callers a reference they need not test: a missing or closed connection raises here, inside
// the caller's trap. Fetch it anew for each operation, as opening another catalogue replaces
// g.oConnection.
db::Connection &connection()
{
    if (!g.oConnection || !g.oConnection->isOpen())
        raiseError(vberr::ObjectNotSet);
    return *g.oConnection;
}

// The CRC-32 of an open file from its start, read in chunks; the file is left at its start again.
quint32 fileCrc(QFile &file)
{
    QByteArray buffer(kChunk, Qt::Uninitialized);
    CRC32 crc;
    for (;;) {
        const qint64 got = file.read(buffer.data(), kChunk);
        // A read error (negative) must be told apart from the end of the file (0), or the checksum
        // of half a file would pass as that of the whole.
        if (got < 0)
            raiseError(vberr::DeviceIOError);
        if (got == 0)
            break;
        crc.AddBytesToCRC(buffer.constData(), got);
    }
    // streamInto later reads the same open file from its current position; without the rewind it
    // would find nothing left to store.
    if (!file.seek(0))
        raiseError(vberr::DeviceIOError);
    return quint32(crc.value());
}

// A source file about to be stored, open for reading, with its length fixed at the moment it opened.
struct SourceFile {
    QFile file;
    qint64 size = 0;
    // The length comes from the opened file, not from an earlier look at the path, because the
    // space reserved in the row is sized by it.
    void open(const QString &path)
    {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            raiseError(vberr::PermissionDenied, QStringLiteral("Could not read '%1'.").arg(path));
        size = file.size();
    }
};

// Streams an open source into a stored value that already has the source's length; a source that
// changed length, or (with expectedCrc) content, while it was read fails the save.
void streamInto(db::Connection &c, SourceFile &source, const QString &column, qint64 rowid, const quint32 *expectedCrc)
{
    CRC32 crc;
    // The checksum is taken from the very pieces being stored, so checking the content needs no
    // second pass over the file.
    const qint64 moved = c.writeBlobFrom(source.file, kTable, column, rowid,
                                         [&crc](const char *data, int length) { crc.AddBytesToCRC(data, length); });
    // A file that shrank moves fewer bytes than expected, and one that grew from 5,000 to 5,200
    // bytes still has 200 to read. A change that keeps the length shows only in the checksum.
    // Raising here comes before the commit, so the row change is undone too.
    if (moved != source.size || source.file.bytesAvailable() > 0
        || (expectedCrc && quint32(crc.value()) != *expectedCrc))
        raiseError(vberr::DeviceIOError,
                   QStringLiteral("The file '%1' changed while it was being stored.").arg(source.file.fileName()));
}

// Deletes a stored source when the row holds all of its bytes.
void deleteStoredSource(db::Connection &c, const QString &path, const QString &column, qint64 rowid)
{
    // A column name cannot be a bound parameter, so it is put into the text; callers pass literals
    // for it. The rowid is bound.
    const db::Value stored =
        c.scalar(QStringLiteral("SELECT length([%1]) FROM [Documents] WHERE rowid=?;").arg(column), {rowid});
    const QFileInfo info(path);
    // In doubt the source stays: with no stored value, with no file at the path, or when the
    // lengths differ, such as 10,240 bytes stored against 10,300 on disk.
    if (stored.isNull() || !info.isFile() || stored.toInt64() != info.size())
        return;
    FileSystemObject().DeleteFile(path, true);
}

// Only letters and digits of a stored file type go into a file name.
QString safeExtension(const QString &fileType)
{
    // The ranges are plain ASCII, so accented letters, dots and slashes drop out: "tar.gz" gives
    // ".targz" and "../x" gives ".x". When nothing is left, the result is empty, without a lone
    // dot.
    QString ext;
    for (QChar ch : fileType)
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
            ext += ch;
    return ext.isEmpty() ? QString() : QLatin1Char('.') + ext;
}

// Copies a file in chunks into a temporary file beside destination that then replaces it.
void copyFileVia(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        raiseError(vberr::FileNotFound, QStringLiteral("Could not read '%1'.").arg(source));
    // The destination keeps its old content until commit(); the raises below leave before that, so
    // a broken copy does not replace it.
    WholeFileWriter out(destination);
    if (!out.open())
        raiseError(vberr::PermissionDenied, out.failure());
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), kChunk);
        if (got < 0)
            raiseError(vberr::DeviceIOError);
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got)
            raiseError(vberr::DiskFull, out.failure());
    }
    // Writing can still fail at this last step, so its result counts as much as that of the
    // writes; a full disk is reported as such, anything else as refused access.
    if (!out.commit())
        raiseError(out.errorNumber() == ENOSPC ? vberr::DiskFull : vberr::PermissionDenied, out.failure());
}

// Canonical paths resolve links and "..", so two spellings of one file compare equal. The path is
// empty for a missing file; without that test two missing files would count as the same.
bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// Works in a fixed order: choose the actions, refuse what is too large, open the sources, collect
// the columns, write the row, stream the files, commit, clean up. The result is True only when the
// end is reached.
bool SaveDatabaseItem(DocumentItem &item, const QString &categoryKey, bool isUpdate)
{
    SetHourglassPointer();
    bool saved = false;
    const bool ran = trappedRan(QStringLiteral("Tovrin - basDatabase.SaveDatabaseItem"), [&] {
        db::Connection &c = connection();

        // The attached file: stored, only referenced (a video), kept as stored (the source vanished),
        // or cleared (no path, or its properties cannot be read).
        enum class FileAction { Store, Reference, Keep, Clear };
        // Clear stays in force when there is no path or the file's properties cannot be read; on
        // an update it empties the file columns of the row.
        FileAction fileAction = FileAction::Clear;
        QString extension;
        qint64 size = 0;
        float width = 0, height = 0;
        // KeepStoredFile counts only for an update and goes before FilePath, so a path still set
        // on the item does not cause the file to be stored again.
        if (isUpdate && item.KeepStoredFile) {
            fileAction = FileAction::Keep;
        } else if (!item.FilePath.isEmpty()) {
            // On an update a source that has vanished must not wipe the copy already in the
            // catalogue, hence Keep.
            if (!QFileInfo(item.FilePath).isFile())
                fileAction = isUpdate ? FileAction::Keep : FileAction::Clear; // a new row has nothing to keep
            else if (GetFileProperties(item.FilePath, extension, size, width, height))
                fileAction = item.Type == dtVideo ? FileAction::Reference : FileAction::Store;
        }
        const bool keepIcon = isUpdate && item.KeepStoredIcon;
        // Without a keep flag the picture is either stored or set to null; a path that is not a
        // file counts as no picture.
        const bool storeIcon = !keepIcon && !item.IconPath.isEmpty() && QFileInfo(item.IconPath).isFile();
        // A row holds at most so many bytes, the stored file and picture included: a file that
        // cannot fit is refused before a byte of it is read, with the reason.
        {
            // A referenced video adds no bytes to the row beyond its path, so its size does not
            // count here.
            const qint64 fileBytes = fileAction == FileAction::Store ? size : 0;
            const qint64 iconBytes = storeIcon ? QFileInfo(item.IconPath).size() : 0;
            const qint64 limit = c.maxRowSize();
            // With a row limit of 1,000,000,000 bytes, for example, the two files together may
            // take 998,951,424, the rest being the reserve.
            if (fileBytes + iconBytes > limit - kRowReserve) {
                // The message names the larger of the two, and the attached file on a tie: a file
                // of 700 MB with a picture of 500 MB blames the file.
                const bool fileTooLarge = fileBytes > 0 && fileBytes >= iconBytes;
                const QString path = fileTooLarge ? item.FilePath : item.IconPath;
                const qint64 bytes = fileTooLarge ? fileBytes : iconBytes;
                QString text =
                    QStringLiteral("Operation cannot be completed. The file \"%1\" (%2) is larger than a file stored "
                                   "in the catalogue may be: an item holds at most %3 (%4 bytes), its stored "
                                   "file and picture included.")
                        .arg(QDir::toNativeSeparators(path), FormatFileSize(bytes), FormatFileSize(limit),
                             QLocale().toString(limit));
                if (fileTooLarge)
                    text += QStringLiteral("\r\n\r\nThe file can be kept as a reference instead: an item of the type "
                                           "\"Video\" keeps only the file's location, and the file stays where it is.");
                // Returning from the lambda is not an error, so the reset after the trap does not
                // run; the pointer has to be restored here, before the message waits for the user.
                SetDefaultPointer();
                CatalogueUser().tell(text, vb::vbOKOnly | vb::vbExclamation, kProductName);
                return;
            }
        }
        // Both sources are opened before the transaction starts, so an unreadable file fails the
        // save before the row is touched.
        SourceFile file, icon;
        quint32 crc = 0;
        if (fileAction == FileAction::Store) {
            file.open(item.FilePath);
            // Replaces the size measured earlier by path. The Size column, the zero-filled space
            // and the check after streaming must all rest on this one number.
            size = file.size;
            // The checksum goes into the row before the bytes: any later change of the row would
            // rewrite the whole stored file.
            crc = fileCrc(file.file);
        }
        if (storeIcon)
            icon.open(item.IconPath);

        // The two lists grow in step: the nth column belongs to the nth value, which is bound to
        // the nth "?". Add to them through set, or to both at the same place.
        QStringList columns;
        db::Params values;
        auto set = [&](const char *column, const db::Value &value) {
            columns << QStringLiteral("[%1]").arg(QLatin1String(column));
            values << value;
        };
        set("Type", item.Type);
        set("Title", item.Title);
        set("PublishDate", item.PublishDate.isValid() ? db::Value(item.PublishDate) : db::Value(QString()));
        set("Publisher", item.Publisher);
        set("Source", item.Source);
        set("Rating", item.Rating);
        set("Genre", item.Genre);
        set("ISBNNumber", item.ISBNNumber);
        set("RunningTime", int(item.RunningTime));
        set("Stars", int(item.Stars));
        set("Description", item.Description);
        set("Quantity", int(item.Quantity));
        set("Condition", item.Condition);
        set("PurchaseDate", item.PurchaseDate);
        set("PurchasePrice", item.PurchasePrice);
        set("Sold", item.Sold);
        // For an unsold item both columns are left out of the statement, so an update leaves any
        // sale data already in the row as it is.
        if (item.Sold) {
            set("SellDate", item.SellDate);
            set("SellPrice", item.SellPrice);
        }
        switch (fileAction) {
        case FileAction::Store:
        case FileAction::Reference:
            set("FileLocation", item.FilePath);
            set("Size", QString::number(size));
            set("FileType", extension);
            set("Width", int(RoundHalfEven(width)));
            set("Height", int(RoundHalfEven(height)));
            // The checksum is passed on as a signed number with the same 32 bits, so 4294967295
            // goes in as -1. A file of length 0 gets an empty value, and the streaming step below
            // skips it.
            if (fileAction == FileAction::Store) {
                set("HEXID", CRCToHexID(QVariant::fromValue(qint32(crc))));
                set("FileData", size > 0 ? db::Value::zeroBlob(size) : db::Value(QByteArray()));
            }
            break;
        case FileAction::Clear:
            set("FileLocation", QString());
            set("FileType", QString());
            set("HEXID", QString());
            set("Size", QStringLiteral("0"));
            set("Width", 0);
            set("Height", 0);
            set("FileData", db::Value::null());
            break;
        // No file column enters the statement, so location, size, checksum and bytes stay as
        // stored.
        case FileAction::Keep: break;
        }
        // Both stored files are the last columns, so their zero-filled space is never built in memory.
        if (!keepIcon)
            set("IconData", storeIcon ? db::Value::zeroBlob(icon.size) : db::Value::null());

        // Leaving this scope without commit(), as each raise below does, rolls the row back. The
        // checksum pass is already done, so the transaction does not last through it.
        db::Transaction transaction(c);
        qint64 rowid = 0;
        if (isUpdate) {
            // Should several rows share an ID, the lowest rowid is taken, the same row ExportFile
            // reads. The rowid is also what streaming needs to address the stored value.
            const db::Value found = c.scalar(
                QStringLiteral("SELECT rowid FROM [Documents] WHERE [ID]=? ORDER BY rowid LIMIT 1;"), {item.ID});
            // An UPDATE that matches no row is no error in SQL; without this test a lost item
            // would be reported as saved.
            if (found.isNull())
                raiseNoCurrentRecord();
            rowid = found.toInt64();
            QStringList assignments;
            for (const QString &column : columns)
                assignments << column + QStringLiteral("=?");
            // The rowid is bound last because its "?" stands after those of the assignments.
            c.execute(
                QStringLiteral("UPDATE [Documents] SET %1 WHERE rowid=?;").arg(assignments.join(QLatin1Char(','))),
                values + db::Params{rowid});
        } else {
            const bool noCategory = categoryKey.compare(QLatin1String("ROOT"), Qt::CaseInsensitive) == 0
                                    || categoryKey.compare(QLatin1String("NOCATEGORY"), Qt::CaseInsensitive) == 0;
            // Both lists are extended at the front in the same order, giving [Category],[ID],...
            // against key, ID,... Appending instead would put these columns behind the stored
            // files, which have to stay last.
            columns.prepend(QStringLiteral("[ID]"));
            columns.prepend(QStringLiteral("[Category]"));
            values.prepend(item.ID);
            values.prepend(noCategory ? QString() : categoryKey);
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            c.execute(QStringLiteral("INSERT INTO [Documents] (%1) VALUES (%2);")
                          .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                      values);
            // Must be read before another insert on this connection, which would change it.
            rowid = c.lastInsertRowId();
        }
        // Fills the zero-filled space in place, and the checksum from the first pass proves that
        // the bytes stored match the HEXID already in the row.
        if (fileAction == FileAction::Store && size > 0)
            streamInto(c, file, QStringLiteral("FileData"), rowid, &crc);
        // No checksum was taken of the picture, so only a change of its length is noticed.
        if (storeIcon && icon.size > 0)
            streamInto(c, icon, QStringLiteral("IconData"), rowid, nullptr);
        transaction.commit();
        // Windows can refuse to delete a file that is still open, so both are closed before the
        // clean-up.
        file.file.close();
        icon.file.close();

        if (g.settings.DeleteSourceFileAfterImport) {
            // The item is saved; a failure here is only the clean-up of its sources.
            trapped(QStringLiteral("Tovrin - basDatabase.SaveDatabaseItem"), [&] {
                // A referenced video is left out: the row holds just its path, and deleting the
                // file would lose it.
                if (fileAction == FileAction::Store)
                    deleteStoredSource(c, item.FilePath, QStringLiteral("FileData"), rowid);
                if (storeIcon)
                    deleteStoredSource(c, item.IconPath, QStringLiteral("IconData"), rowid);
            });
        }
        SetDefaultPointer();
        saved = true;
    });
    // An error leaves the lambda before its own reset, and the hourglass would stay on.
    if (!ran)
        SetDefaultPointer();
    return saved;
}

// Takes the bytes from the recordset if the column was selected, otherwise streams them by rowid.
// Either way the data is looked for before the writer is opened, so a row without any leaves the
// destination alone.
bool ExtractDatabaseFile(const db::Recordset &recordset, const QString &destination, bool icon)
{
    return trappedOr(QStringLiteral("Tovrin - basDatabase.ExtractDatabaseFile"), false, [&] {
        if (!RecordsetContainsData(&recordset))
            return false;
        const QString column = icon ? QStringLiteral("IconData") : QStringLiteral("FileData");
        WholeFileWriter out(destination);
        if (recordset.hasField(column)) {
            // The caller selected the bytes themselves.
            const QByteArray bytes = recordset.field(column).toBytes();
            if (recordset.field(column).isNull() || bytes.isEmpty())
                return false;
            if (!out.open() || out.write(bytes) != bytes.size())
                raiseError(out.errorNumber() == ENOSPC ? vberr::DiskFull : vberr::PermissionDenied, out.failure());
        } else {
            db::Connection &c = connection();
            const qint64 rowid = recordset.field(QStringLiteral("rowid")).toInt64();
            const db::Value length =
                c.scalar(QStringLiteral("SELECT length([%1]) FROM [Documents] WHERE rowid=?;").arg(column), {rowid});
            if (length.isNull() || length.toInt64() <= 0)
                return false;
            if (!out.open())
                raiseError(vberr::PermissionDenied, out.failure());
            // A count short of the stored length raises before commit(), so a partly written file
            // does not take the destination's place.
            if (c.readBlobTo(out, kTable, column, rowid) != length.toInt64())
                raiseError(out.errorNumber() == ENOSPC ? vberr::DiskFull : 57, out.failure());
        }
        if (!out.commit())
            raiseError(out.errorNumber() == ENOSPC ? vberr::DiskFull : vberr::PermissionDenied, out.failure());
        return true;
    });
}

// The first case that fits decides: web link, stored file, referenced file, placeholder. An empty
// destination on entry asks for a path to be chosen, and the choice is handed back in it.
bool ExportFile(const QString &itemID, QString &destination, int &width, int &height, bool &isLink)
{
    if (itemID.trimmed().isEmpty())
        return false;
    isLink = false;
    // A caller in the middle of longer work may already show the hourglass; it gets back the
    // pointer it had, not simply the default one.
    const bool hourglass = IsHourglassPointer();
    SetHourglassPointer();
    auto restorePointer = [hourglass] { hourglass ? SetHourglassPointer() : SetDefaultPointer(); };
    QString madeHere; // a temporary file this call created, removed again if it fails
    bool result = false;
    const bool ran = trappedRan(QStringLiteral("Tovrin - basDatabase.ExportFile"), [&] {
        db::Connection &c = connection();
        // Selects the length of the file but not FileData itself, so ExtractDatabaseFile does not
        // find that field and streams by the rowid selected here.
        std::unique_ptr<db::Recordset> rs = c.query(
            QStringLiteral("SELECT rowid,[Type],[Title],[FileType],[Width],[Height],[FileLocation],"
                           "length([FileData]) AS [FileDataLength] FROM [Documents] WHERE [ID]=? ORDER BY rowid;"),
            {itemID});
        if (!RecordsetContainsData(rs.get()))
            return;
        rs->moveFirst();
        const QString location = rs->field(QStringLiteral("FileLocation")).toString();
        // Tested first, so a web link ends here whatever else its row holds; an address that is
        // not valid gives False and does not fall through to the file cases.
        if (rs->field(QStringLiteral("Type")).toInt() == dtWebLink) {
            // The address by the one rule for web links ("trains.com" is http://trains.com).
            const QUrl url = WebLinkUrl(rs->field(QStringLiteral("Title")).toString());
            if (url.isValid()) {
                destination = url.toString();
                isLink = true;
                result = true;
            }
        } else if (rs->field(QStringLiteral("FileDataLength")).toInt64() > 0) {
            if (destination.isEmpty()) {
                destination = FileSystemObject().CreateUniqueFile(
                    safeExtension(rs->field(QStringLiteral("FileType")).toString()));
                // Noted at once, so that a failure from here on removes the file. A destination
                // named by the caller is not recorded and therefore not deleted.
                madeHere = destination;
            }
            if (ExtractDatabaseFile(*rs, destination, false)) {
                width = rs->field(QStringLiteral("Width")).toInt();
                height = rs->field(QStringLiteral("Height")).toInt();
                result = true;
            }
        } else if (!location.isEmpty() && QFileInfo(location).isFile()) {
            // A referenced file is not measured: width and height keep the caller's values. The
            // sameFile test stops the file from being copied onto itself.
            if (destination.isEmpty())
                destination = location; // opened in place, never deleted by the program
            else if (!sameFile(location, destination))
                copyFileVia(location, destination);
            result = true;
        } else if (destination.isEmpty()) {
            // A preview of an item with nothing to show: the fixed placeholder picture.
            destination = FileSystemObject().CreateUniqueFile(QStringLiteral(".bmp"));
            madeHere = destination;
            const QImage placeholder = NoImagePicture();
            // QImage reports a failed save by its result alone, so it is turned into an error here
            // to reach the user.
            if (!placeholder.save(destination, "BMP"))
                raiseError(vberr::PermissionDenied, QStringLiteral("Could not write '%1'.").arg(destination));
            width = placeholder.width();
            height = placeholder.height();
            result = true;
        }
    });
    if (!ran)
        result = false;
    // The caller must not be left with the name of a file that has just been removed, so the
    // destination becomes empty again.
    if (!result && !madeHere.isEmpty()) {
        QFile::remove(madeHere);
        destination.clear();
    }
    restorePointer();
    return result;
}
