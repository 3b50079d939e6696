// Crash safety of compaction and backup: a real child process works on a catalogue and is killed
// with SIGKILL at random moments; after every kill the catalogue (and the backup copy) must open,
// pass the integrity check and hold every row whose commit the child announced, bytes intact.
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "platform/apppath.h"
#include "platform/db.h"
#include "support/testmain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <zlib.h>

namespace {

constexpr int kKills = 20;

struct Expectation {
    QSet<QString> committed; // rows the child said it committed
    QSet<QString> inBackup;  // rows committed before the last finished backup
    bool backupMade = false;
};

// Every expected row is there once at least, and its stored file matches its recorded CRC-32.
void verifyCatalogue(const QString &path, const QSet<QString> &expected, const char *what)
{
    std::unique_ptr<db::Connection> c;
    try {
        c = db::Connection::open(path);
    } catch (const db::Error &e) {
        QFAIL(qPrintable(QStringLiteral("%1 does not open: %2").arg(QLatin1String(what), e.description())));
    }
    QCOMPARE(c->scalar(QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
    QVERIFY(c->tableExists(QStringLiteral("Documents")));
    QVERIFY(c->tableExists(QStringLiteral("Tree")));
    auto rs = c->query(QStringLiteral("SELECT [ID],[HEXID],[FileData] FROM [Documents];"));
    QSet<QString> found;
    for (rs->moveFirst(); !rs->isEOF(); rs->moveNext()) {
        const QByteArray bytes = rs->field(QStringLiteral("FileData")).toBytes();
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
        QCOMPARE(QString::number(crc, 16).toUpper(), rs->field(QStringLiteral("HEXID")).toString());
        found.insert(rs->field(QStringLiteral("ID")).toString());
    }
    const QSet<QString> missing = expected - found;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 lost %2 committed row(s), e.g. %3")
                                               .arg(QLatin1String(what))
                                               .arg(missing.size())
                                               .arg(missing.isEmpty() ? QString() : *missing.begin())));
}

} // namespace

class TestDbCrash : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A catalogue with stored files, a quarter of them deleted so that compaction has work to do.
    QSet<QString> makeCatalogue(const QString &path)
    {
        QSet<QString> rows;
        if (!CreateDatabase(path, false))
            return rows;
        auto c = db::Connection::open(path);
        db::Transaction t(*c);
        for (int i = 0; i < 160; ++i) {
            QByteArray file(16000, char(i));
            const QString id = QStringLiteral("S%1").arg(i);
            const quint32 crc =
                quint32(crc32(0L, reinterpret_cast<const Bytef *>(file.constData()), uInt(file.size())));
            c->execute(QStringLiteral("INSERT INTO [Documents] ([ID],[Title],[HEXID],[Category],[Publisher],"
                                      "[ISBNNumber],[Source],[Genre],[Rating],[Condition],[Type],[Sold],[PublishDate],"
                                      "[PurchaseDate],[Description],[FileLocation],[FileData]) "
                                      "VALUES (?,?,?,'','','','','','','',1,0,'',?,'','',?);"),
                       {id, id, QString::number(crc, 16).toUpper(), QDate(2009, 1, 2), file});
            rows.insert(id);
        }
        t.commit();
        for (int i = 0; i < 160; i += 4) {
            c->execute(QStringLiteral("DELETE * FROM [Documents] WHERE [ID]=?;"), {QStringLiteral("S%1").arg(i)});
            rows.remove(QStringLiteral("S%1").arg(i));
        }
        return rows;
    }

    void runKills(const QString &mode)
    {
        const QString folder = m_dir.filePath(mode);
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("data.mdb"));
        Expectation expect;
        expect.committed = makeCatalogue(path);
        QVERIFY(!expect.committed.isEmpty());
        const QString backupPath = QDir(folder).filePath(QStringLiteral("Backup/data.mdb.bak"));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("%s: seed %u", qPrintable(mode), seed);
        int linesSeen = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            QProcess child;
            child.setProgram(QStringLiteral(KALVET_DBCHILD));
            child.setArguments({mode, path, folder, QString::number((kill + 1) * 10000)});
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start();
            QVERIFY(child.waitForStarted());
            // Once its first commit shows that it is at work, strike at some moment of its rounds.
            // When backing up, every other kill waits for a finished backup first, so the backup
            // is checked however slowly a loaded machine runs the child.
            const QByteArray mark = mode == QLatin1String("backup") && kill % 2 == 1 ? QByteArrayLiteral("\nB ")
                                                                                     : QByteArrayLiteral("\nC ");
            QByteArray out = "\n";
            QDeadlineTimer deadline(20000);
            while (!out.contains(mark) && child.waitForReadyRead(int(deadline.remainingTime())))
                out += child.readAllStandardOutput();
            QVERIFY2(out.contains(mark), child.readAllStandardError().constData());
            QThread::msleep(random.bounded(200));
            const bool stillRunning = child.state() == QProcess::Running;
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            const QByteArray err = child.readAllStandardError();
            QVERIFY2(stillRunning && child.exitStatus() == QProcess::CrashExit,
                     qPrintable(QStringLiteral("child ended on its own: %1").arg(QString::fromLocal8Bit(err))));
            out += child.readAllStandardOutput();
            for (const QByteArray &line : out.split('\n')) {
                if (line.startsWith("C ")) {
                    expect.committed.insert(QString::fromLatin1(line.mid(2)));
                    ++linesSeen;
                } else if (line.startsWith("B ")) {
                    expect.inBackup = expect.committed;
                    expect.backupMade = true;
                }
            }
            verifyCatalogue(path, expect.committed, "the catalogue");
            if (QTest::currentTestFailed())
                return;
            if (expect.backupMade) {
                verifyCatalogue(backupPath, expect.inBackup, "the backup");
                if (QTest::currentTestFailed())
                    return;
            }
        }
        // The child must have done real work between the kills for the test to mean anything.
        QVERIFY2(linesSeen >= kKills, qPrintable(QStringLiteral("only %1 commits seen").arg(linesSeen)));
        if (mode == QLatin1String("backup"))
            QVERIFY(expect.backupMade);
        // What a killed run leaves behind is only its own unfinished new file (and that file's
        // journal) beside the target.
        int unfinished = 0;
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            const bool leftover =
                name.startsWith(QLatin1String("data.mdb.")) && name.contains(QLatin1String(".compact"));
            unfinished += name.endsWith(QLatin1String(".compact"));
            QVERIFY2(name == QLatin1String("data.mdb") || name == QLatin1String("data.mdb-journal") || leftover,
                     qPrintable(name));
        }
        for (const QString &name : QDir(QFileInfo(backupPath).path()).entryList(QDir::Files)) {
            const bool leftover =
                name.startsWith(QLatin1String("data.mdb.bak.")) && name.contains(QLatin1String(".tmp"));
            unfinished += name.endsWith(QLatin1String(".tmp"));
            QVERIFY2(name == QLatin1String("data.mdb.bak") || leftover, qPrintable(name));
        }
        qInfo("%s: %d commits seen, %d kills while a new file was being written", qPrintable(mode), linesSeen,
              unfinished);

        // The next start removes those unfinished files, and nothing else; the catalogue and its
        // backup stay sound.
        SetAppPath(folder);
        QCOMPARE(RemoveUnfinishedCopies(path), QStringList());
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            QVERIFY2(name == QLatin1String("data.mdb") || name == QLatin1String("data.mdb-journal"), qPrintable(name));
        for (const QString &name : QDir(QFileInfo(backupPath).path()).entryList(QDir::Files))
            QCOMPARE(name, QStringLiteral("data.mdb.bak"));
        verifyCatalogue(path, expect.committed, "the catalogue");
        if (expect.backupMade)
            verifyCatalogue(backupPath, expect.inBackup, "the backup");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetAppPath(m_dir.path());
    }
    void init() { TestAnswerer::reset(); }

    void killedCompactionLosesNothing() { runKills(QStringLiteral("compact")); }
    void killedBackupLosesNothing() { runKills(QStringLiteral("backup")); }
};

KALVET_TEST_MAIN(TestDbCrash)
#include "tst_dbcrash.moc"
