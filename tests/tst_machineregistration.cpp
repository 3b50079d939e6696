// A component registered machine-wide by the administrator's set-up is found by every account:
// class registrations are read from the user's store, then from the machine's stores
// ($XDG_CONFIG_DIRS). The installed program, started by another account, makes its tooltips
// without the "can't create object" error.
#include "core/basDatabase.h"
#include "platform/com/create.h"
#include "platform/registry.h"
#include "support/hoverlytest.h"
#include "support/programswitches.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace hoverlytest;
using namespace registry;

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One account's and the machine's configuration folders, all inside `root`.
struct Accounts {
    QString admin, user, machine;
    explicit Accounts(const QString &root)
        : admin(root + QStringLiteral("/admin")), user(root + QStringLiteral("/user")),
          machine(root + QStringLiteral("/machine"))
    {
    }
    // The installer writes the first machine folder; an account may list others before it (a
    // missing one first: the stores are read in the order the variable gives).
    QProcessEnvironment env(const QString &home) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
        e.insert(QStringLiteral("XDG_CONFIG_DIRS"),
                 home == admin ? machine : machine + QStringLiteral("-missing:") + machine);
        return e;
    }
};

int runTool(const QProcessEnvironment &env, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(registerTool(), args);
    if (!p.waitForFinished(20000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestMachineRegistration : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    void useStores(const QString &home, const QString &machineDirs)
    {
        qputenv("XDG_CONFIG_HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", machineDirs.toLocal8Bit());
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cleanup() { setWriteMachineStore(false); }

    // The machine-wide roots see the machine's keys under the user's; the user's own roots never.
    void machineStoreUnderTheUsers()
    {
        const QString root = m_dir.filePath(QStringLiteral("merge"));
        useStores(root + QStringLiteral("/home"), root + QStringLiteral("/m1:") + root + QStringLiteral("/m2"));
        QCOMPARE(machineStorePaths(), QStringList({root + QStringLiteral("/m1/kalvet/registry.reg"),
                                                   root + QStringLiteral("/m2/kalvet/registry.reg")}));

        setWriteMachineStore(true);
        QCOMPARE(writeStorePath(), root + QStringLiteral("/m1/kalvet/registry.reg"));
        QVERIFY(setString(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{A}\\InprocServer32"), QString(),
                          QStringLiteral("/opt/a.so")));
        QVERIFY(setString(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{B}\\InprocServer32"), QString(),
                          QStringLiteral("/opt/b.so")));
        QVERIFY(setString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Kalvet"), QStringLiteral("Path"),
                          QStringLiteral("/opt")));
        QVERIFY(setString(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet"), QStringLiteral("Path"),
                          QStringLiteral("/root")));
        setWriteMachineStore(false);
        QVERIFY(!QFile::exists(storePath()));
        QVERIFY(setString(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{B}\\InprocServer32"), QString(),
                          QStringLiteral("/home/b.so")));

        QCOMPARE(getString(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{A}\\InprocServer32"), QString()),
                 QStringLiteral("/opt/a.so"));
        QCOMPARE(getString(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{B}\\InprocServer32"), QString()),
                 QStringLiteral("/home/b.so"));
        QCOMPARE(getString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Kalvet"), QStringLiteral("Path")),
                 QStringLiteral("/opt"));
        QCOMPARE(getString(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet"), QStringLiteral("Path")),
                 std::nullopt);
        QVERIFY(!keyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet")));
        QCOMPARE(subKeys(HKEY_CLASSES_ROOT, QStringLiteral("CLSID")),
                 QStringList({QStringLiteral("{B}"), QStringLiteral("{A}")}));
        // The user's changes never reach the machine's store.
        QVERIFY(!deleteTree(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{A}")));
        QVERIFY(keyExists(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{A}")));

        // Without the variable the machine's store is /etc/xdg's; relative folders do not count.
        qputenv("XDG_CONFIG_DIRS", "relative/dir");
        QCOMPARE(machineStorePaths(), QStringList{QStringLiteral("/etc/xdg/kalvet/registry.reg")});
        qunsetenv("XDG_CONFIG_DIRS");
        QCOMPARE(machineStorePaths(), QStringList{QStringLiteral("/etc/xdg/kalvet/registry.reg")});
    }

    // The registration tool with --machine writes the machine's store only; any account then
    // creates the library's objects, and unregistering removes it there again.
    void registerToolMachineWide()
    {
        const Accounts a(m_dir.filePath(QStringLiteral("tool")));
        QCOMPARE(runTool(a.env(a.admin), {QStringLiteral("--machine"), libraryPath()}), 0);
        QVERIFY(!QFile::exists(a.admin + QStringLiteral("/kalvet/registry.reg")));
        QVERIFY(!QFile::exists(a.machine + QStringLiteral("-missing/kalvet/registry.reg")));
        QVERIFY(readAll(a.machine + QStringLiteral("/kalvet/registry.reg")).contains(libraryPath()));

        useStores(a.user, a.machine + QStringLiteral("-missing:") + a.machine);
        QVERIFY(create<_ToolTips>(hoverly::CLSID_ToolTips));

        QCOMPARE(runTool(a.env(a.admin), {QStringLiteral("-u"), QStringLiteral("--machine"), libraryPath()}), 0);
        QVERIFY(!create<_ToolTips>(hoverly::CLSID_ToolTips));
        QCOMPARE(runTool(a.env(a.admin), {QStringLiteral("--machine")}), 2);
    }

    // The real program, started by an account that never ran the set-up: with the library
    // registered for the machine it starts without a box; registered only for the account
    // that installed it, the start reports error 429.
    void anotherAccountStartsTheProgram_data()
    {
        QTest::addColumn<bool>("machineWide");
        QTest::newRow("set-up run by root") << true;
        QTest::newRow("set-up run by another user") << false;
    }
    void anotherAccountStartsTheProgram()
    {
        QFETCH(bool, machineWide);
        const QString root = m_dir.filePath(machineWide ? QStringLiteral("run-machine") : QStringLiteral("run-user"));
        const Accounts a(root);
        QStringList args{libraryPath()};
        if (machineWide)
            args.prepend(QStringLiteral("--machine"));
        QCOMPARE(runTool(a.env(a.admin), args), 0);

        const QString folder = root + QStringLiteral("/program");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(InstallTestProgram(folder));
        const QString catalogue = folder + QStringLiteral("/data.mdb");
        QVERIFY(CreateDatabase(catalogue, false));
        QFile ini(folder + QStringLiteral("/config.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\r\nDatabase=" + QFile::encodeName(catalogue) + "\r\n");
        ini.close();
        QFile setup(folder + QStringLiteral("/kalvetsetup.txt"));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        setup.write("False;False\r\n");
        setup.close();

        QProcess program;
        QProcessEnvironment env = a.env(a.user);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KALVET_SPLASH_MS"), QStringLiteral("20"));
        env.insert(QStringLiteral("KALVET_BOX_LOG"), folder + QStringLiteral("/boxes.log"));
        env.insert(QStringLiteral("KALVET_STARTUP_LOG"), folder + QStringLiteral("/startup.log"));
        program.setProcessEnvironment(env);
        program.start(folder + QStringLiteral("/Kalvet"), {});
        QVERIFY(program.waitForStarted());
        // The item list is painted once the main window has loaded, tooltips and all.
        QTRY_VERIFY_WITH_TIMEOUT(
            readAll(folder + QStringLiteral("/startup.log")).contains(QStringLiteral("list-painted"))
                || program.state() == QProcess::NotRunning,
            60000);
        program.terminate();
        QVERIFY(program.waitForFinished(60000));

        const QString boxes = readAll(folder + QStringLiteral("/boxes.log"));
        if (machineWide)
            QCOMPARE(boxes, QString());
        else
            QVERIFY2(boxes.contains(QStringLiteral("429")) && boxes.contains(QStringLiteral("not registered")),
                     qPrintable(boxes));
    }
};

KALVET_TEST_MAIN(TestMachineRegistration)
#include "tst_machineregistration.moc"
