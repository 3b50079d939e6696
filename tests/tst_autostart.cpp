/*
 * Checks that the program's start-up entry is written, read back and removed as a desktop file,
 * without touching the user's own settings. The set-up points XDG_CONFIG_HOME at a fresh temporary
 * folder, and a second temporary folder stands for the place the program is installed. A test sets
 * the application path, usually creates an executable there, calls the add or remove routine, and
 * then looks at the file on disk. Message boxes are recorded by TestAnswerer, so a test can also
 * require that none, or exactly one, appeared.
 */
#include "core/Globals.h"
#include "core/basStartUp.h"
#include "core/modReg.h"
#include "platform/apppath.h"
#include "platform/autostart.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class TestAutostart : public QObject {
    Q_OBJECT
    QTemporaryDir *m_config = nullptr;
    QTemporaryDir *m_program = nullptr;

    QString entryFile() const
    {
        return m_config->path()
               + QStringLiteral("/autostart/Kalvet-Model-Railroading-Documentation-Database-System.desktop");
    }
    // SetAppPath must come first because AppExecutablePath() is then expected to point into the
    // folder. An empty file is enough, as these tests never run it.
    void makeExecutable(const QString &folder)
    {
        SetAppPath(folder);
        QFile exe(AppExecutablePath());
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
    }

private slots:
    void init()
    {
        TestAnswerer::reset();
        m_config = new QTemporaryDir;
        m_program = new QTemporaryDir;
        // Set before a test body runs, so that entryFile() and the code under test agree on the
        // folder.
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    }
    void cleanup()
    {
        // Deleting a QTemporaryDir also removes its folder, so no entry survives into the next
        // test.
        delete m_config;
        delete m_program;
    }

    void addWritesDesktopEntry_data()
    {
        QTest::addColumn<QString>("subfolder");
        QTest::newRow("plain") << QStringLiteral("bin");
        // These characters are special to a shell or in an Exec line, so the path comes back
        // intact only if writing and reading escape them consistently.
        QTest::newRow("spaces and shell characters") << QStringLiteral("My \"Trains\" $HOME `x` 100% \\ dir");
    }
    void addWritesDesktopEntry()
    {
        QFETCH(QString, subfolder);
        const QString folder = m_program->path() + QLatin1Char('/') + subfolder;
        QVERIFY(QDir().mkpath(folder));
        makeExecutable(folder);
        AddToStartUp();
        QVERIFY(QFile::exists(entryFile()));
        // Any desktop-entry reader sees our name and the exact path.
        QSettings entry(entryFile(), QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        // Reads the path back through the platform code, which must undo the quoting that the raw
        // text check below sees.
        QCOMPARE(autostart::executable(kProductName), AppExecutablePath());
        QFile f(entryFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("\nName=") + kProductName + QLatin1Char('\n')));
        QVERIFY(text.contains(QStringLiteral("\nExec=\"")));
        QCOMPARE(TestAnswerer::boxes().size(), 0);
    }

    void addWithoutExecutableDoesNothing()
    {
        // The folder exists but holds no executable, as makeExecutable is not called.
        SetAppPath(m_program->path());
        AddToStartUp();
        QVERIFY(!QFile::exists(entryFile()));
    }

    void removeDeletesEntryWhetherOrNotItExists()
    {
        makeExecutable(m_program->path());
        // Nothing has been added yet, so this covers removal with no entry; the third call covers
        // removal after a removal.
        cmdRemove_Click();
        AddToStartUp();
        QVERIFY(QFile::exists(entryFile()));
        cmdRemove_Click();
        QVERIFY(!QFile::exists(entryFile()));
        cmdRemove_Click();
        QCOMPARE(TestAnswerer::boxes().size(), 0);
    }

    void removeLeavesForeignEntryAlone()
    {
        QVERIFY(QDir().mkpath(m_config->path() + QStringLiteral("/autostart")));
        QFile f(entryFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file has the name our entry would have, but its Name and Exec belong to another
        // program, so removal has to look at the content.
        f.write("[Desktop Entry]\nType=Application\nName=Something else\nExec=/usr/bin/true\n");
        f.close();
        cmdRemove_Click();
        QVERIFY(QFile::exists(entryFile()));
    }

    void otherKeysAreRefused()
    {
        SaveString(modReg::HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Kalvet"), QStringLiteral("x"),
                   QStringLiteral("y"));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(
            TestAnswerer::boxes().first().prompt.endsWith(QStringLiteral("Location: Project1 - modReg.SaveString")));
        // QDir::isEmpty() is also true for a folder that does not exist, so this holds whether or
        // not the folder was created.
        QVERIFY(QDir(m_config->path() + QStringLiteral("/autostart")).isEmpty());
    }
};

KALVET_TEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
