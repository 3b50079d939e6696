// Child process of the crash-safety test: commits rows into a catalogue and compacts it (or backs
// it up) in an endless loop until the test kills it. After each commit it prints "C <id>", after
// each backup "B <rows>", so the test knows what must survive the kill.
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "platform/apppath.h"
#include "platform/db.h"
#include "platform/fs.h"
#include "support/testanswerer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <unistd.h>
#include <zlib.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // "tempfolder": makes this process's private temporary folder with a file in it, prints
    // "T <folder>" and waits to be killed.
    if (args.size() == 2 && args[1] == QLatin1String("tempfolder")) {
        const QString folder = PrivateTempFolder();
        QFile copy(folder + QStringLiteral("/extracted.pdf"));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(QByteArray(4096, 'x')) != 4096)
            return 3;
        copy.close();
        std::printf("T %s\n", qPrintable(folder));
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: kalvet_dbchild compact|backup CATALOGUE PROGRAM_FOLDER FIRST_ID\n");
        return 2;
    }
    // No one is there to answer a box: every box is recorded and answered with its default.
    TestAnswerer::install();
    const bool backup = args[1] == QLatin1String("backup");
    const QString path = args[2];
    SetAppPath(args[3]);
    g.settings.Database = path;
    int next = args[4].toInt();
    QByteArray file(12000, Qt::Uninitialized);
    for (;;) {
        const QString id = QStringLiteral("N%1").arg(next);
        for (int i = 0; i < file.size(); ++i)
            file[i] = char((next * 131 + i * 7) & 0xff);
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(file.constData()), uInt(file.size())));
        try {
            auto c = db::Connection::open(path);
            c->execute(
                QStringLiteral(
                    "INSERT INTO [Documents] ([ID],[Title],[HEXID],[Category],[Publisher],[ISBNNumber],"
                    "[Source],[Genre],[Rating],[Condition],[Type],[Sold],[PublishDate],[PurchaseDate],"
                    "[Description],[FileLocation],[FileData]) VALUES (?,?,?,'','','','','','','',0,0,'',?,'','',?);"),
                {id, id, QString::number(crc, 16).toUpper(), QDateTime::currentDateTime(), file});
            c->close();
        } catch (const VbError &e) {
            std::fprintf(stderr, "insert failed: %s\n", e.what());
            return 3;
        }
        std::printf("C %s\n", qPrintable(id));
        std::fflush(stdout);
        ++next;
        if (backup) {
            BackupDatabase(true, QString());
            std::printf("B %d\n", next);
            std::fflush(stdout);
        } else if (!CompactDatabase(path, QString())) {
            std::fprintf(stderr, "compaction failed\n");
            return 4;
        }
        if (!TestAnswerer::boxes().isEmpty()) {
            std::fprintf(stderr, "reported: %s\n", qPrintable(TestAnswerer::boxes().first().prompt));
            return 5;
        }
    }
}
