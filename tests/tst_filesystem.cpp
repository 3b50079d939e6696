/*
 * Checks path handling, file and folder operations, whole-file writes and the private temporary
 * folder against a real disk. initTestCase() first points TMPDIR at a folder owned by the test, so
 * temporary folders made here and by child processes land where they can be counted. The tests
 * share one work folder and one process-wide private folder, so their order and file names matter.
 * Failures of FileSystemObject arrive as VbError exceptions checked by number, while
 * WriteWholeFile returns false and fills in a text.
 */
#include "platform/fs.h"
#include "platform/vberror.h"
#include "support/diskfaults.h"
#include "support/filebytes.h"
#include "support/smallfs.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

class TestFileSystem : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmpRoot; // stands in for the system's temporary folder
    // Lives as long as the test object and is not emptied between tests, so a new test should use
    // names that the others do not.
    QTemporaryDir m_work;
    FileSystemObject fso;

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    // Has to run before anything asks for the temporary path. The changed variable is also
    // inherited by the child processes started in abandonedTempFoldersRemoved().
    void initTestCase()
    {
        QVERIFY(m_tmpRoot.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_tmpRoot.path()));
        QCOMPARE(QDir::tempPath(), QDir(m_tmpRoot.path()).canonicalPath());
    }

    void paths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("parent");
        QTest::newRow("file") << "/a/b/data.mdb"
                              << "data.mdb"
                              << "data"
                              << "mdb"
                              << "/a/b";
        // Only the last dot separates the extension, so the base name keeps the earlier one: x.tar
        // and gz.
        QTest::newRow("two dots") << "/a/x.tar.gz"
                                  << "x.tar.gz"
                                  << "x.tar"
                                  << "gz"
                                  << "/a";
        QTest::newRow("no extension") << "/a/README"
                                      << "README"
                                      << "README"
                                      << ""
                                      << "/a";
        QTest::newRow("root file") << "/f.txt"
                                   << "f.txt"
                                   << "f"
                                   << "txt"
                                   << "/";
        // A closing slash is ignored: /a/b/ is treated as the entry b inside /a, not as an empty
        // name inside /a/b.
        QTest::newRow("folder slash") << "/a/b/"
                                      << "b"
                                      << "b"
                                      << ""
                                      << "/a";
    }
    void paths()
    {
        QFETCH(QString, path);
        QFETCH(QString, fileName);
        QFETCH(QString, baseName);
        QFETCH(QString, extension);
        QFETCH(QString, parent);
        QCOMPARE(fso.GetFileName(path), fileName);
        QCOMPARE(fso.GetBaseName(path), baseName);
        QCOMPARE(fso.GetExtensionName(path), extension);
        QCOMPARE(fso.GetParentFolderName(path), parent);
    }

    // Exactly one separator joins the parts, whether neither side, one side or both sides bring
    // one. A second part that starts with a slash is still appended and does not replace the
    // first.
    void buildPath()
    {
        QCOMPARE(fso.BuildPath("/opt/kalvet", "config.ini"), QStringLiteral("/opt/kalvet/config.ini"));
        QCOMPARE(fso.BuildPath("/opt/kalvet/", "Help/Main.htm"), QStringLiteral("/opt/kalvet/Help/Main.htm"));
        QCOMPARE(fso.BuildPath("/opt/kalvet/", "/x"), QStringLiteral("/opt/kalvet/x"));
    }

    void copyOverwritesAndMoves()
    {
        const QString a = m_work.filePath("a.txt"), b = m_work.filePath("b.txt"), c = m_work.filePath("c.txt");
        QVERIFY(writeAll(a, "new"));
        QVERIFY(writeAll(b, "old"));
        // The target is made read-only so that the copy also shows that overwriting works on such
        // a file.
        QFile::setPermissions(b, QFile::ReadOwner);
        fso.CopyFile(a, b);
        QCOMPARE(readFile(b), QByteArray("new"));
        try {
            fso.CopyFile(a, b, false);
            // Reached only if no exception came. QFAIL ends the test, so a missing error can't
            // pass unnoticed.
            QFAIL("copy without overwrite must refuse");
        } catch (const VbError &e) {
            QCOMPARE(e.number(), vberr::FileAlreadyExists);
        }
        fso.MoveFile(b, c);
        QVERIFY(!fso.FileExists(b));
        QCOMPARE(readFile(c), QByteArray("new"));
        try {
            fso.CopyFile(m_work.filePath("missing"), c);
            QFAIL("missing source must raise");
        } catch (const VbError &e) {
            QCOMPARE(e.number(), vberr::FileNotFound);
        }
    }

    // On Unix, removing a file depends on the rights to its folder and not on the file's own mode.
    // The system would allow this deletion, so DeleteFile itself has to refuse a read-only file
    // unless force is given.
    void deleteReadOnly()
    {
        const QString f = m_work.filePath("ro.txt");
        QVERIFY(writeAll(f, "x"));
        QFile::setPermissions(f, QFile::ReadOwner);
        try {
            fso.DeleteFile(f);
            QFAIL("a read-only file without force must raise");
        } catch (const VbError &e) {
            QCOMPARE(e.number(), vberr::PermissionDenied);
        }
        QVERIFY(fso.FileExists(f));
        fso.DeleteFile(f, true);
        QVERIFY(!fso.FileExists(f));
    }

    // CreateFolder makes one level and raises an error for an existing folder or a missing parent;
    // CreateFolderPath makes the levels in between. DeleteFolder then removes the tree with its
    // nested folders.
    void folders()
    {
        const QString d = m_work.filePath("Backup");
        fso.CreateFolder(d);
        QVERIFY(fso.FolderExists(d));
        try {
            fso.CreateFolder(d);
            QFAIL("existing folder must raise");
        } catch (const VbError &e) {
            QCOMPARE(e.number(), vberr::FileAlreadyExists);
        }
        try {
            fso.CreateFolder(m_work.filePath("no/such/parent"));
            QFAIL("missing parent must raise");
        } catch (const VbError &e) {
            QCOMPARE(e.number(), vberr::PathNotFound);
        }
        fso.CreateFolderPath(m_work.filePath("deep/er/still"));
        QVERIFY(fso.FolderExists(m_work.filePath("deep/er/still")));
        fso.DeleteFolder(m_work.filePath("deep"), true);
        QVERIFY(!fso.FolderExists(m_work.filePath("deep")));
    }

    void uniqueNamesNeverCollide()
    {
        const QStringList before =
            QDir(m_tmpRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // This has to be the first use of the private folder in the run. The counts below expect
        // exactly one new entry in the root and no earlier files inside, so an earlier test that
        // uses the folder would break them.
        const QString priv = PrivateTempFolder();
        QCOMPARE(fso.GetSpecialFolder(FileSystemObject::TemporaryFolder), priv);
        QCOMPARE(QFileInfo(priv).absolutePath(), QDir(m_tmpRoot.path()).canonicalPath());
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(priv).constData(), &st), 0);
        // Only the owner may enter or list the folder; group and others have no rights at all.
        QCOMPARE(int(st.st_mode & 0777), 0700);

        // Many callers at once, on several threads: every name is new and exists exactly once.
        QList<int> jobs(8);
        const QList<QStringList> batches = QtConcurrent::blockingMapped(jobs, [](int) {
            // Each job has its own object, so uniqueness can't rest on a counter kept inside one
            // FileSystemObject.
            FileSystemObject f;
            QStringList names;
            for (int i = 0; i < 300; ++i)
                names << f.CreateUniqueFile(i % 2 ? QStringLiteral(".mdb") : QString());
            return names;
        });
        QSet<QString> all;
        for (const QStringList &b : batches) {
            for (const QString &n : b) {
                QVERIFY2(!all.contains(n), qPrintable(n));
                all.insert(n);
                QCOMPARE(QFileInfo(n).absolutePath(), priv);
                // The file already exists when its name is handed out, which is what reserves the
                // name against other callers.
                QVERIFY(fso.FileExists(n));
            }
        }
        QCOMPARE(all.size(), 2400);
        QCOMPARE(QDir(priv).entryList(QDir::Files).size(), 2400);

        const QStringList after =
            QDir(m_tmpRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(after.size(), before.size() + 1);
        QVERIFY(after.contains(QFileInfo(priv).fileName()));
    }

    void uniqueNameSkipsExistingFolder()
    {
        // A folder that happens to carry a candidate name is never handed out.
        const QString dir = m_work.filePath("u");
        fso.CreateFolder(dir);
        for (int i = 0; i < 50; ++i) {
            const QString p = fso.CreateUniqueFile(QStringLiteral(".tmp"), dir);
            QVERIFY(p.endsWith(QLatin1String(".tmp")));
            QVERIFY(fso.FileExists(p));
            fso.DeleteFile(p);
            // CreateFolder would raise an error if the name were already a folder, so 50 folders
            // at the end mean 50 different names.
            fso.CreateFolder(p); // the name is now a folder: later calls must avoid it
        }
        QCOMPARE(QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 50);
    }

    // A whole-file write that fails part-way (a full disk, a failing one) leaves the old file as
    // it was and nothing beside it, and says what happened.
    void wholeFileWriteFailureKeepsOldFile_data()
    {
        // The new text is 21 bytes long, so 5 and 3 fall inside it, while 0 fails before anything
        // is written.
        QTest::addColumn<qint64>("failAfter");
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("said");
        QTest::newRow("full at once") << qint64(0) << ENOSPC << "the disk is full";
        QTest::newRow("full part-way") << qint64(5) << ENOSPC << "the disk is full";
        // The expected text comes from strerror because its wording depends on the system and
        // locale.
        QTest::newRow("input/output error") << qint64(3) << EIO << QString::fromLocal8Bit(std::strerror(EIO));
    }
    void wholeFileWriteFailureKeepsOldFile()
    {
        QFETCH(qint64, failAfter);
        QFETCH(int, err);
        QFETCH(QString, said);
        const QString path = m_work.filePath("settings.ini");
        QVERIFY(writeAll(path, "[Settings]\nDatabase=/home/u/trains.mdb\n"));
        SetWholeFileWriteFault(failAfter, err);
        QString why;
        const bool written = WriteWholeFile(path, QByteArray("[Settings]\nDatabase=\n"), &why);
        // The fault is switched off before the first check, since a failed QVERIFY leaves the
        // function at once and the fault would stay on for later writes.
        SetWholeFileWriteFault(-1, 0);
        QVERIFY(!written);
        QVERIFY2(why.contains(said) && why.contains(path), qPrintable(why));
        QCOMPARE(readFile(path), QByteArray("[Settings]\nDatabase=/home/u/trains.mdb\n"));
        // The pattern has wildcards on both sides and includes hidden files, so a leftover
        // temporary file is found whether its name adds a prefix or a suffix.
        QCOMPARE(QDir(m_work.path()).entryList({"*settings.ini*"}, QDir::Files | QDir::Hidden),
                 QStringList{"settings.ini"});
        // Once the disk has room again the same write goes through whole.
        QVERIFY(WriteWholeFile(path, QByteArray("[Settings]\nDatabase=\n"), &why));
        QCOMPARE(readFile(path), QByteArray("[Settings]\nDatabase=\n"));
        QFile::remove(path);
    }

    // The same on a real file system that is full: the kernel's own refusal is seen, however the
    // bytes were buffered.
    void wholeFileWriteOnFullFileSystem()
    {
        SmallFileSystem disk(m_work.filePath("small"), 64 * 1024);
        // Where the small file system can't be mounted, the test is skipped with the reason and
        // not counted as failed.
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.folder() + "/config.ini";
        QVERIFY(writeAll(path, "[Settings]\nDatabase=/d.mdb\n"));
        disk.fill();
        QString why;
        // 20000 bytes would fit in the 64 KiB volume, so it is the filler that makes this write
        // fail. The same write succeeds after unfill().
        QVERIFY(!WriteWholeFile(path, QByteArray(20000, 'n'), &why));
        QVERIFY2(why.contains("the disk is full"), qPrintable(why));
        QCOMPARE(readFile(path), QByteArray("[Settings]\nDatabase=/d.mdb\n"));
        QCOMPARE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList({"config.ini", "filler"}));
        disk.unfill();
        QVERIFY(WriteWholeFile(path, QByteArray(20000, 'n'), &why));
        QCOMPARE(readFile(path).size(), 20000);
    }

    // The private temporary folder of a process that was killed is removed at the next start; the
    // folder of one that runs, and a folder of the same name that this program did not make, stay.
    void abandonedTempFoldersRemoved()
    {
        // Starts a child and returns the folder it announces, or an empty string on failure, since
        // QVERIFY can't be used in a lambda that returns a value. A line "T /tmp/x" gives
        // "/tmp/x".
        const auto startChild = [this](QProcess &child) {
            child.start(QStringLiteral(KALVET_DBCHILD), {QStringLiteral("tempfolder")});
            if (!child.waitForStarted())
                return QString();
            // Output may arrive in pieces, so the loop waits for a complete line, for 20 seconds
            // in total and not for each read.
            QDeadlineTimer deadline(20000);
            while (!child.canReadLine() && !deadline.hasExpired())
                child.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            return line.startsWith(QLatin1String("T ")) ? line.mid(2) : QString();
        };
        QProcess killed, running;
        const QString killedFolder = startChild(killed);
        const QString runningFolder = startChild(running);
        QVERIFY(!killedFolder.isEmpty() && !runningFolder.isEmpty());
        // The child may report the root with its links resolved or as given, so both forms are
        // accepted.
        QVERIFY(QFileInfo(killedFolder).absolutePath() == QFileInfo(m_tmpRoot.path()).canonicalFilePath()
                || QFileInfo(killedFolder).absolutePath() == m_tmpRoot.path());
        // kill() gives the child no chance to tidy up, and the file found afterwards proves that
        // the folder was really left behind. Waiting for the end matters, because a process that
        // is still there could count as running.
        killed.kill();
        QVERIFY(killed.waitForFinished());
        QVERIFY(QFileInfo::exists(killedFolder + "/extracted.pdf"));
        const QString foreign = m_tmpRoot.filePath("kalvet-abc123");
        QVERIFY(QDir().mkpath(foreign));
        QVERIFY(writeAll(foreign + "/theirs.txt", "x"));

        // The result counts the folders removed: only the killed child's. The running child's
        // folder and the foreign one are left out.
        QCOMPARE(RemoveAbandonedTempFolders(), 1);
        QVERIFY(!QFileInfo::exists(killedFolder));
        QVERIFY(QFileInfo::exists(runningFolder + "/extracted.pdf"));
        QVERIFY(QFileInfo::exists(foreign + "/theirs.txt"));
        QVERIFY(QFileInfo::exists(PrivateTempFolder()));
        running.kill();
        QVERIFY(running.waitForFinished());
        // The same folder that was kept a moment ago is now removed, so the decision depends on
        // whether its process still runs and not on its name or age.
        QCOMPARE(RemoveAbandonedTempFolders(), 1);
        QVERIFY(!QFileInfo::exists(runningFolder));
    }
};

KALVET_TEST_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
