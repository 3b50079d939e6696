#include "platform/fs.h"
#include "platform/vberror.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>

#include <sys/stat.h>

class TestFileSystem : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmpRoot;   // stands in for the system's temporary folder
    QTemporaryDir m_work;
    FileSystemObject fso;

    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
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
        QTest::newRow("file") << "/a/b/data.mdb" << "data.mdb" << "data" << "mdb" << "/a/b";
        QTest::newRow("two dots") << "/a/x.tar.gz" << "x.tar.gz" << "x.tar" << "gz" << "/a";
        QTest::newRow("no extension") << "/a/README" << "README" << "README" << "" << "/a";
        QTest::newRow("root file") << "/f.txt" << "f.txt" << "f" << "txt" << "/";
        QTest::newRow("folder slash") << "/a/b/" << "b" << "b" << "" << "/a";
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

    void buildPath()
    {
        QCOMPARE(fso.BuildPath("/opt/kalvet", "config.ini"), QStringLiteral("/opt/kalvet/config.ini"));
        QCOMPARE(fso.BuildPath("/opt/kalvet/", "Help/Main.htm"), QStringLiteral("/opt/kalvet/Help/Main.htm"));
        QCOMPARE(fso.BuildPath("/opt/kalvet/", "/x"), QStringLiteral("/opt/kalvet/x"));
    }

    void copyOverwritesAndMoves()
    {
        const QString a = m_work.filePath("a.txt"), b = m_work.filePath("b.txt"), c = m_work.filePath("c.txt");
        writeFile(a, "new");
        writeFile(b, "old");
        QFile::setPermissions(b, QFile::ReadOwner);
        fso.CopyFile(a, b);
        QCOMPARE(readFile(b), QByteArray("new"));
        try {
            fso.CopyFile(a, b, false);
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

    void deleteReadOnly()
    {
        const QString f = m_work.filePath("ro.txt");
        writeFile(f, "x");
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
        const QStringList before = QDir(m_tmpRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString priv = PrivateTempFolder();
        QCOMPARE(fso.GetSpecialFolder(FileSystemObject::TemporaryFolder), priv);
        QCOMPARE(QFileInfo(priv).absolutePath(), QDir(m_tmpRoot.path()).canonicalPath());
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(priv).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);

        // Many callers at once, on several threads: every name is new and exists exactly once.
        QList<int> jobs(8);
        const QList<QStringList> batches = QtConcurrent::blockingMapped(jobs, [](int) {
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
                QVERIFY(fso.FileExists(n));
            }
        }
        QCOMPARE(all.size(), 2400);
        QCOMPARE(QDir(priv).entryList(QDir::Files).size(), 2400);

        const QStringList after = QDir(m_tmpRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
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
            fso.CreateFolder(p);   // the name is now a folder: later calls must avoid it
        }
        QCOMPARE(QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 50);
    }
};

KALVET_TEST_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
