#include "support/testmain.h"

#include "platform/apppath.h"
#include "platform/net.h"
#include "platform/vberror.h"
#include "support/httptestserver.h"
#include "support/testcertificate.h"
#include "updater/Form1.h"
#include "updater/UpdateInstaller.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {
const QByteArray kProgramPath = "/patchwell/kalvet/Kalvet.exe";
const QByteArray kListPath = "/patchwell/kalvet/newVersionFiles.txt";
const QByteArray kSignaturePath = "/patchwell/kalvet/newVersionFiles.txt.sig";
const QByteArray kOldProgram = "#!/bin/sh\necho old\n";
const QString kNotInstalled = QStringLiteral("The update was not installed: ");

QByteArray newProgram()
{
    QByteArray b;
    for (int i = 0; i < 300000; ++i)
        b += char('a' + i % 23);
    return b;
}

QByteArray sha256Line(const QByteArray &data, const QByteArray &name)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "  " + name + "\n";
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &data, mode_t mode)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// What the openssl tool printed; false when it failed.
bool runOpenssl(const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("openssl")), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (output)
        *output = p.readAllStandardOutput();
    return true;
}

// A publisher's Ed25519 key pair, made and used with the openssl tool as the README says.
struct Publisher {
    QString keyFile;
    QString publicKey; // the raw 32 bytes in base64, as config.ini holds it

    static Publisher make(const QString &keyFile)
    {
        Publisher p;
        QByteArray der;
        if (!runOpenssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                         QStringLiteral("-out"), keyFile})
            || !runOpenssl({QStringLiteral("pkey"), QStringLiteral("-in"), keyFile, QStringLiteral("-pubout"),
                            QStringLiteral("-outform"), QStringLiteral("DER")},
                           &der)
            || der.size() < 32)
            return p;
        p.keyFile = keyFile;
        p.publicKey = QString::fromLatin1(der.right(32).toBase64());
        return p;
    }
    QByteArray sign(const QByteArray &list, const QString &scratch) const
    {
        QFile f(scratch);
        if (!f.open(QIODevice::WriteOnly))
            return QByteArray();
        f.write(list);
        f.close();
        QByteArray raw;
        runOpenssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"), QStringLiteral("-inkey"),
                    keyFile, QStringLiteral("-in"), scratch},
                   &raw);
        return raw.toBase64() + "\n";
    }
};
} // namespace

class TestUpdateWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_keys;
    Publisher m_publisher;
    Publisher m_stranger;
    HttpTestServer *server = nullptr;
    QTemporaryDir *dir = nullptr;
    QList<int> exits;

    QString program() const { return dir->filePath(QStringLiteral("Kalvet")); }
    QString inFolder(const QString &name) const { return dir->filePath(name); }

    void writeConfig(const QString &host, const QString &key)
    {
        QFile ini(dir->filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Settings]\r\nDatabase=data.mdb\r\nUpdateHost=" + host.toLatin1() + "\r\n");
        if (!key.isEmpty())
            ini.write("UpdatePublicKey=" + key.toLatin1() + "\r\n");
    }

    void route(const QByteArray &path, const QByteArray &body)
    {
        HttpTestResponse r;
        r.body = body;
        server->route(path, r);
    }

    // Publishes the list, signed by the publisher, and the files under /patchwell/kalvet/.
    void publish(const QByteArray &list, const QList<QPair<QByteArray, QByteArray>> &files)
    {
        route(kListPath, list);
        route(kSignaturePath, m_publisher.sign(list, m_keys.filePath(QStringLiteral("list.txt"))));
        for (const auto &[name, body] : files)
            route("/patchwell/kalvet/" + name, body);
    }

    void serve(const QByteArray &body, const QByteArray &list) { publish(list, {{"Kalvet.exe", body}}); }

    // Files and folders of the program folder besides the installed files, the settings and
    // the ones named.
    QStringList leftovers(const QStringList &expected = {}) const
    {
        QStringList names = QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &known : QStringList{QStringLiteral("Kalvet"), QStringLiteral("config.ini")} + expected)
            names.removeAll(known);
        return names;
    }

    void verifyIdleLook(Form1 &w)
    {
        QCOMPARE(w.cmdUpdate->text(), Form1::kIdleCaption);
        QCOMPARE(w.ButtonForeColor(), OleColor(0));
        QVERIFY(!w.ButtonEmphasis());
        QVERIFY(w.Text->isEnabled());
        QCOMPARE(w.ProgressBar->Value(), 0);
    }

    void verifyRefused(const QString &reason)
    {
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, reason);
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Error"));
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(leftovers(), QStringList());
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl is needed to sign the test updates");
        m_publisher = Publisher::make(m_keys.filePath(QStringLiteral("publisher.pem")));
        m_stranger = Publisher::make(m_keys.filePath(QStringLiteral("stranger.pem")));
        QVERIFY(!m_publisher.publicKey.isEmpty() && !m_stranger.publicKey.isEmpty());
    }

    void init()
    {
        TestAnswerer::reset();
        exits.clear();
        Form1::setProcessEnder([this](int code) { exits << code; });
        server = new HttpTestServer;
        QVERIFY(server->listen());
        dir = new QTemporaryDir;
        SetAppPathForTesting(dir->path());
        writeConfig(server->hostAndPort(), m_publisher.publicKey);
        writeFile(program(), kOldProgram, 0755);
    }
    void cleanup()
    {
        delete server;
        delete dir;
        SetAppPathForTesting(QString());
    }

    void idleWindow()
    {
        Form1 w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Kalvet - Patchwell"));
        QCOMPARE(w.cmdUpdate->text(), QStringLiteral("         Patchwell"));
        QCOMPARE(w.Text->text(), server->url(QString::fromLatin1(kProgramPath)));
        QCOMPARE(w.infoPanel1->text(), QStringLiteral("Update Information"));
        QCOMPARE(w.ProgressBar->Theme(), 8);
        QCOMPARE(w.ProgressBar->TextStyle(), 2);
        QCOMPARE(w.size(), QSize(383, 239));
    }

    void completesWithMatchingDigest_data()
    {
        QTest::addColumn<QByteArray>("listedName");
        QTest::newRow("listed under the server's name") << QByteArray("Kalvet.exe");
        QTest::newRow("listed under the installed name") << QByteArray("Kalvet");
    }
    void completesWithMatchingDigest()
    {
        QFETCH(QByteArray, listedName);
        const QByteArray body = newProgram();
        publish(sha256Line(body, listedName), {{"Kalvet.exe", body}});
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Patchwell Completed Successfully!"));
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Success"));
        QCOMPARE(TestAnswerer::boxes()[0].style, 64);
        QCOMPARE(readAll(program()), body);
        QCOMPARE(modeOf(program()), mode_t(0755));
        QCOMPARE(leftovers(), QStringList());
        QCOMPARE(w.infoPanel1->text(), QStringLiteral("Update is Complete!"));
        QCOMPARE(w.StatusForeColor(), OleColor(0x00FF0000));
        QCOMPARE(w.cmdUpdate->text(), QStringLiteral("      Done"));
        QCOMPARE(w.ButtonStyle(), 3);
        QVERIFY(!w.ButtonEmphasis());

        QCOMPARE(exits, QList<int>());
        w.cmdUpdate->click(); // Done closes the window and ends the process
        QCOMPARE(exits, QList<int>{0});
    }

    void refusesAMismatchingDigest_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("reason");
        QTest::newRow("other digest") << sha256Line("something else", "Kalvet.exe")
                                      << kNotInstalled
                                             + "the SHA-256 digest of the downloaded file Kalvet.exe does not match the "
                                               "one the update server lists.";
        QTest::newRow("program not listed")
            << sha256Line("x", "Readme.txt")
            << kNotInstalled + "the update server lists no SHA-256 digest for Kalvet.exe.";
        QTest::newRow("name leaving the folder")
            << sha256Line("x", "../Kalvet.exe")
            << kNotInstalled + "the update's list of files is not valid (line 1 names a file outside the program folder).";
        QTest::newRow("not a list") << QByteArray("<html>Welcome</html>\n")
                                    << kNotInstalled
                                           + "the update's list of files is not valid (line 1 is not a SHA-256 digest "
                                             "and a file name).";
    }
    void refusesAMismatchingDigest()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, reason);
        serve(newProgram(), list);
        Form1 w;
        w.cmdUpdate->click();
        verifyRefused(reason);
        verifyIdleLook(w);
    }

    // The list counts only with the publisher's signature, or without a key from an https server.
    void signatures_data()
    {
        QTest::addColumn<QString>("configKey"); // "publisher", "stranger", "none" or the text itself
        QTest::addColumn<QString>("signature"); // "good", "other bytes", "stranger", "missing"
        QTest::addColumn<QString>("reason");    // empty: installed
        const QString notSigned = kNotInstalled
                                  + "the signature of the update's list of files does not match the key UpdatePublicKey "
                                    "in config.ini.";
        QTest::newRow("good") << "publisher" << "good" << "";
        QTest::newRow("signature of other bytes") << "publisher" << "other bytes" << notSigned;
        QTest::newRow("signed with another key") << "publisher" << "stranger" << notSigned;
        QTest::newRow("key of another publisher") << "stranger" << "good" << notSigned;
        QTest::newRow("signature missing") << "publisher" << "missing" << "The file, \"URL\" was not found!";
        QTest::newRow("no key over http")
            << "none" << "good"
            << kNotInstalled
                   + "the update server is reached over plain http and config.ini holds no key UpdatePublicKey to "
                     "check the update's signature. Set UpdatePublicKey in [Settings] of config.ini, or use an "
                     "https:// update host.";
        QTest::newRow("key that is no key") << "c2hvcnQ=" << "good"
                                            << kNotInstalled
                                                   + "the key UpdatePublicKey in config.ini is not an Ed25519 public "
                                                     "key (32 bytes in base64).";
    }
    void signatures()
    {
        QFETCH(QString, configKey);
        QFETCH(QString, signature);
        QFETCH(QString, reason);
        const QByteArray body = newProgram();
        const QByteArray list = sha256Line(body, "Kalvet.exe");
        serve(body, list);
        const QString scratch = m_keys.filePath(QStringLiteral("other.txt"));
        if (signature == QLatin1String("other bytes"))
            route(kSignaturePath, m_publisher.sign(list + "\n", scratch));
        else if (signature == QLatin1String("stranger"))
            route(kSignaturePath, m_stranger.sign(list, scratch));
        else if (signature == QLatin1String("missing")) {
            HttpTestResponse notFound;
            notFound.status = 404;
            notFound.reason = "Not Found";
            server->route(kSignaturePath, notFound);
        }
        const QString key = configKey == QLatin1String("publisher") ? m_publisher.publicKey
                            : configKey == QLatin1String("stranger") ? m_stranger.publicKey
                            : configKey == QLatin1String("none")     ? QString()
                                                                     : configKey;
        writeConfig(server->hostAndPort(), key);

        Form1 w;
        w.cmdUpdate->click();
        if (reason.isEmpty()) {
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Patchwell Completed Successfully!"));
            QCOMPARE(readAll(program()), body);
            return;
        }
        verifyRefused(QString(reason).replace(QLatin1String("URL"), server->url(QString::fromLatin1(kSignaturePath))));
        verifyIdleLook(w);
        // Nothing the list names was fetched.
        for (const HttpTestRequest &r : server->requests())
            QVERIFY(r.target != kProgramPath);
    }

    // Without a key, a server whose certificate is trusted is the proof of origin.
    void noKeyOverHttps()
    {
        QTemporaryDir certDir;
        const TestCertificate made = TestCertificate::make(certDir.path());
        if (!made.missing.isEmpty())
            QSKIP(qPrintable(made.missing));
        InetTransfer::AddTrustedCertificates(made.certificate.toPem());
        delete server;
        server = new HttpTestServer;
        QVERIFY(server->listenTls(made.certificate, made.key));
        writeConfig(server->hostAndPort(), QString());
        const QByteArray body = newProgram();
        route(kListPath, sha256Line(body, "Kalvet.exe"));
        route(kProgramPath, body);

        Form1 w;
        QVERIFY(w.Text->text().startsWith(QLatin1String("https://")));
        w.cmdUpdate->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Patchwell Completed Successfully!"));
        QCOMPARE(readAll(program()), body);
        QCOMPARE(leftovers(), QStringList());
    }

    // Every file of the version comes in, the program with the libraries it needs.
    void multiFileUpdate()
    {
        writeFile(inFolder(QStringLiteral("libkalvetplatform.so")), "old platform", 0700);
        const QByteArray body = newProgram();
        const QByteArray platform(70000, 'p'), hoverly(50000, 'h'), readme("read me\n");
        publish(sha256Line(body, "Kalvet.exe") + sha256Line(platform, "libkalvetplatform.so")
                    + sha256Line(hoverly, "libHoverly.so") + sha256Line(readme, "Readme.txt"),
                {{"Kalvet.exe", body}, {"libkalvetplatform.so", platform}, {"libHoverly.so", hoverly}, {"Readme.txt", readme}});
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Patchwell Completed Successfully!"));
        QCOMPARE(readAll(program()), body);
        QCOMPARE(readAll(inFolder(QStringLiteral("libkalvetplatform.so"))), platform);
        QCOMPARE(readAll(inFolder(QStringLiteral("libHoverly.so"))), hoverly);
        QCOMPARE(readAll(inFolder(QStringLiteral("Readme.txt"))), readme);
        // A replaced file keeps its mode; a new library may run, a new text file may not.
        QCOMPARE(modeOf(program()), mode_t(0755));
        QCOMPARE(modeOf(inFolder(QStringLiteral("libkalvetplatform.so"))), mode_t(0700));
        QCOMPARE(modeOf(inFolder(QStringLiteral("libHoverly.so"))), mode_t(0755));
        QCOMPARE(modeOf(inFolder(QStringLiteral("Readme.txt"))), mode_t(0644));
        QCOMPARE(leftovers({QStringLiteral("libkalvetplatform.so"), QStringLiteral("libHoverly.so"),
                            QStringLiteral("Readme.txt")}),
                 QStringList());
    }

    void missingProgramIsInstalledRunnable()
    {
        QVERIFY(QFile::remove(program()));
        const QByteArray body = newProgram();
        serve(body, sha256Line(body, "Kalvet.exe"));
        Form1 w;
        w.cmdUpdate->click();
        QCOMPARE(readAll(program()), body);
        QCOMPARE(modeOf(program()), mode_t(0755));
    }

    // One file that is not what the list says: nothing at all is swapped in.
    void secondFileWithAWrongDigest()
    {
        writeFile(inFolder(QStringLiteral("libkalvetplatform.so")), "old platform", 0755);
        const QByteArray body = newProgram();
        const QByteArray platform(70000, 'p'), hoverly(50000, 'h');
        publish(sha256Line(body, "Kalvet.exe") + sha256Line("not the platform", "libkalvetplatform.so")
                    + sha256Line(hoverly, "libHoverly.so"),
                {{"Kalvet.exe", body}, {"libkalvetplatform.so", platform}, {"libHoverly.so", hoverly}});
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt,
                 kNotInstalled + "the SHA-256 digest of the downloaded file libkalvetplatform.so does not match the one "
                                 "the update server lists.");
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(readAll(inFolder(QStringLiteral("libkalvetplatform.so"))), QByteArray("old platform"));
        QCOMPARE(leftovers({QStringLiteral("libkalvetplatform.so")}), QStringList());
        verifyIdleLook(w);
    }

    // A folder where a new file must go stops the update before anything moves.
    void folderInTheWayStopsTheUpdate()
    {
        writeFile(inFolder(QStringLiteral("libkalvetplatform.so")), "old platform", 0755);
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("libHoverly.so/in-the-way")));
        const QByteArray body = newProgram();
        const QByteArray platform(70000, 'p'), hoverly(50000, 'h');
        publish(sha256Line(body, "Kalvet.exe") + sha256Line(platform, "libkalvetplatform.so")
                    + sha256Line(hoverly, "libHoverly.so"),
                {{"Kalvet.exe", body}, {"libkalvetplatform.so", platform}, {"libHoverly.so", hoverly}});
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY2(TestAnswerer::boxes()[0].prompt.startsWith(QLatin1String("Cannot write file to disk.\r\rError ")),
                 qPrintable(TestAnswerer::boxes()[0].prompt));
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(modeOf(program()), mode_t(0755));
        QCOMPARE(readAll(inFolder(QStringLiteral("libkalvetplatform.so"))), QByteArray("old platform"));
        QCOMPARE(leftovers({QStringLiteral("libkalvetplatform.so"), QStringLiteral("libHoverly.so")}), QStringList());
        verifyIdleLook(w);
    }

    // A file that cannot take its place in the middle of the swap: the ones already moved go back.
    void failedSwapPutsBackWhatMoved()
    {
        writeFile(inFolder(QStringLiteral("libkalvetplatform.so")), "old platform", 0700);
        QTemporaryDir staging(inFolder(QStringLiteral(".patchwell-staging-XXXXXX")));
        writeFile(staging.filePath(QStringLiteral("Kalvet")), "new program", 0644);
        writeFile(staging.filePath(QStringLiteral("libnew.so")), "new library", 0644);
        // A staged folder cannot replace a file: the second rename fails.
        QVERIFY(QDir(staging.path()).mkdir(QStringLiteral("libkalvetplatform.so")));
        const QList<StagedFile> files{{staging.filePath(QStringLiteral("Kalvet")), QStringLiteral("Kalvet"), true},
                                      {staging.filePath(QStringLiteral("libnew.so")), QStringLiteral("libnew.so"), true},
                                      {staging.filePath(QStringLiteral("libkalvetplatform.so")),
                                       QStringLiteral("libkalvetplatform.so"), true}};
        QVERIFY_THROWS_EXCEPTION(VbError, InstallStagedFiles(dir->path(), files));
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(modeOf(program()), mode_t(0755));
        QCOMPARE(readAll(inFolder(QStringLiteral("libkalvetplatform.so"))), QByteArray("old platform"));
        QCOMPARE(modeOf(inFolder(QStringLiteral("libkalvetplatform.so"))), mode_t(0700));
        QCOMPARE(leftovers({QStringLiteral("libkalvetplatform.so"), QFileInfo(staging.path()).fileName()}), QStringList());
    }

    // An update cut off by the end of the process in the middle of its swap is undone at the
    // next start, and its staging folder goes.
    void interruptedSwapIsUndone()
    {
        const QString backup = inFolder(QStringLiteral(".patchwell-backup"));
        QVERIFY(QDir().mkpath(backup));
        writeFile(backup + QStringLiteral("/Kalvet"), kOldProgram, 0755);
        writeFile(backup + QStringLiteral("/swap.lst"), "replaced\tKalvet\nnew\tlibHoverly.so\n", 0600);
        writeFile(program(), "new program", 0755);
        writeFile(inFolder(QStringLiteral("libHoverly.so")), "new library", 0755);
        QVERIFY(QDir().mkpath(inFolder(QStringLiteral(".patchwell-staging-abc123"))));
        writeFile(inFolder(QStringLiteral(".patchwell-staging-abc123/Kalvet.part")), "half", 0644);

        RecoverInterruptedInstall(dir->path());
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(leftovers(), QStringList());
    }

    // A status line full of HTML reaches the user as the text it is.
    void serverTextIsShownPlain()
    {
        const QByteArray body = newProgram();
        serve(body, sha256Line(body, "Kalvet.exe"));
        HttpTestResponse html;
        html.raw = "HTTP/1.1 500 <h1 style=\"color:green\">Moved</h1><a href=\"http://elsewhere.example/\">get it</a>\r\n"
                   "Content-Length: 0\r\n\r\n";
        server->route(kProgramPath, html);
        Form1 w;
        w.cmdUpdate->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes()[0].prompt.contains(QLatin1String("<h1 style=\"color:green\">")));
        QVERIFY(TestAnswerer::boxes()[0].plainText);
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(leftovers(), QStringList());
    }

    void notFoundReturnsToIdle_data()
    {
        QTest::addColumn<bool>("programMissing");
        QTest::newRow("program") << true;
        QTest::newRow("list of files") << false;
    }
    void notFoundReturnsToIdle()
    {
        QFETCH(bool, programMissing);
        const QByteArray body = newProgram();
        serve(body, sha256Line(body, "Kalvet.exe"));
        const QByteArray missing = programMissing ? kProgramPath : kListPath;
        HttpTestResponse notFound;
        notFound.status = 404;
        notFound.reason = "Not Found";
        server->route(missing, notFound);
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("The file, \"%1\" was not found!")
                                                       .arg(server->url(QString::fromLatin1(missing))));
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Error"));
        QCOMPARE(TestAnswerer::boxes()[0].style, 16);
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(leftovers(), QStringList());
        verifyIdleLook(w);
        QVERIFY(w.infoPanel1->text() != QStringLiteral("Now Downloading: Kalvet.exe"));

        // The next click starts a new download.
        const qsizetype before = server->requests().size();
        serve(body, sha256Line(body, "Kalvet.exe"));
        w.cmdUpdate->click();
        QVERIFY(server->requests().size() > before);
        QCOMPARE(readAll(program()), body);
    }

    void cancelByTheButton()
    {
        serve(newProgram(), sha256Line(newProgram(), "Kalvet.exe"));
        HttpTestResponse stalling;
        stalling.body = newProgram();
        stalling.stallAfter = 50000;
        server->route(kProgramPath, stalling);
        Form1 w;
        QString statusWhileStalled;
        connect(server, &HttpTestServer::stalled, &w, [&] {
            statusWhileStalled = w.infoPanel1->text();
            w.cmdUpdate->click();
        });
        w.cmdUpdate->click();

        QCOMPARE(statusWhileStalled, QStringLiteral("Now Downloading: Kalvet.exe"));
        QCOMPARE(TestAnswerer::boxes().size(), 0);
        QCOMPARE(w.infoPanel1->text(), QStringLiteral("Update Canceled!"));
        QCOMPARE(w.StatusForeColor(), OleColor(0x000000FF));
        verifyIdleLook(w);
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(leftovers(), QStringList());
    }

    void closingMidDownloadEndsTheProcess()
    {
        serve(newProgram(), sha256Line(newProgram(), "Kalvet.exe"));
        HttpTestResponse stalling;
        stalling.body = newProgram();
        stalling.stallAfter = 50000;
        server->route(kProgramPath, stalling);
        Form1 w;
        w.show();
        // The last chunk before the server stalls brings 50,000 of 300,000 bytes: 17 %.
        int progressSeen = 0;
        qsizetype requestsAtClose = -1;
        connect(w.FileDownloader, &FileDownloader::DownloadProgress, &w, [&](const QString &percent) {
            if (percent == QLatin1String("17") && requestsAtClose < 0) {
                progressSeen = w.ProgressBar->Value();
                requestsAtClose = server->requests().size();
                w.close();
            }
        });
        w.cmdUpdate->click();

        QCOMPARE(progressSeen, 17);
        QCOMPARE(exits, QList<int>{0});
        QCOMPARE(TestAnswerer::boxes().size(), 0);
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(leftovers(), QStringList());
        // Nothing more was asked of the server after the close.
        QCOMPARE(server->requests().size(), requestsAtClose);
    }

    void blankUrlDoesNothing()
    {
        Form1 w;
        w.Text->setText(QStringLiteral("   "));
        w.cmdUpdate->click();
        QCOMPARE(w.cmdUpdate->text(), Form1::kIdleCaption);
        QCOMPARE(w.infoPanel1->text(), QStringLiteral("Update Information"));
        QCOMPARE(server->requests().size(), 0);
        QCOMPARE(TestAnswerer::boxes().size(), 0);
    }
};

KALVET_TEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
