/*
 * Drives the updater's window against a local server and a temporary program folder, then checks
 * the files, message boxes, window and server requests that result. A typical test publishes a
 * signed list of files (a version line, then SHA-256 lines) with the files' bodies, creates Form1
 * once config.ini is written, and clicks its button. The click returns when the update has ended,
 * so results are compared at once. Two tests call the install and the recovery functions directly,
 * without a window. Server and folder are new for each test, while the signing keys are made once
 * and shared.
 */
#include "support/testmain.h"

#include "platform/apppath.h"
#include "platform/net.h"
#include "platform/vberror.h"
#include "support/httptestserver.h"
#include "support/testcertificate.h"
#include "support/updatepublisher.h"
#include "updater/Form1.h"
#include "updater/SwapList.h"
#include "updater/UpdateInstaller.h"
#include "updater/UpdateLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

namespace {
// The server calls the program Kalvet.exe, while the installed file is Kalvet. Requests and digest
// messages use the first name, the program folder the second.
const QByteArray kProgramPath = "/patchwell/kalvet/Kalvet.exe";
const QByteArray kListPath = "/patchwell/kalvet/newVersionFiles.txt";
const QByteArray kSignaturePath = "/patchwell/kalvet/newVersionFiles.txt.sig";
// Its exact bytes are compared after a refused, failed or canceled update to show that the
// installed program was not touched.
const QByteArray kOldProgram = "#!/bin/sh\necho old\n";
// The common start of the refusal messages; tests append the reason, so the whole prompt is
// compared.
const QString kNotInstalled = QStringLiteral("The update was not installed: ");

// The bytes repeat the letters a to w, so two calls give equal data and a test may publish one
// call's result and list the digest of another's. The length of 300,000 also fixes the percentage
// expected in closingMidDownloadEndsTheProcess().
QByteArray newProgram()
{
    QByteArray b;
    for (int i = 0; i < 300000; ++i)
        b += char('a' + i % 23);
    return b;
}

QByteArray sha256Line(const QByteArray &data, const QByteArray &name) { return Sha256Line(data, name); }

// A list of files as the publisher signs it: the version line first.
QByteArray versioned(const QByteArray &lines, const QByteArray &version = LaterVersion())
{
    return "version " + version + "\n" + lines;
}

// "<missing>" stands for a file that cannot be opened, which an empty file is not.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The mode is set with chmod after the file is closed, so the umask of the person running the
// tests has no influence on it.
void writeFile(const QString &path, const QByteArray &data, mode_t mode)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Follows links and keeps the nine permission bits. A missing file gives 0, which no test expects
// of a file that should be there.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Every name, mode and byte of a folder, its subfolders included.
// The line of a swap list for the file now at `path`, as the swap that put it there writes it.
SwapEntry swapEntry(bool isNew, const QString &path)
{
    // lstat describes the name itself and not a link's target. Device and inode number identify
    // the very file, so an entry must be made after the file has been put in place: a file written
    // anew under the same name may have another inode.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return {isNew, quint64(st.st_dev), quint64(st.st_ino), QFileInfo(path).fileName()};
}

// Describes each entry as relative path, octal mode and SHA-256 digest, for example "Kalvet 755
// ...", so equal lists mean an unchanged folder. A subfolder cannot be opened as a file and gets
// the digest of "<missing>", so its name and mode count. Mode and bytes of a link are those of its
// target.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << QDir(folder).relativeFilePath(path) + QLatin1Char(' ') + QString::number(modeOf(path), 8)
                       + QLatin1Char(' ')
                       + QString::fromLatin1(
                           QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex());
    }
    // The iterator promises no order, so without sorting two snapshots of the same folder could
    // differ.
    entries.sort();
    return entries;
}
} // namespace

// The keys live as long as the test object, because making them runs openssl; server, folder and
// recorded exit codes belong to a single test. A test must finish changing config.ini before it
// creates its Form1.
class TestUpdateWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_keys;
    // The key pair whose public half init() writes to config.ini; m_stranger is a second, equally
    // valid pair that the configuration does not name.
    UpdatePublisher m_publisher;
    UpdatePublisher m_stranger;
    HttpTestServer *server = nullptr;
    QTemporaryDir *dir = nullptr;
    // The exit codes handed to the replaced process end, in order. An empty list means that the
    // updater did not try to end.
    QList<int> exits;

    QString program() const { return dir->filePath(QStringLiteral("Kalvet")); }
    QString inFolder(const QString &name) const { return dir->filePath(name); }

    // Writes the file anew each time. An empty key leaves the UpdatePublicKey line out altogether,
    // which is the case of a user without a key.
    void writeConfig(const QString &host, const QString &key)
    {
        QFile ini(dir->filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Settings]\r\nDatabase=data.mdb\r\nUpdateHost=" + host.toLatin1() + "\r\n");
        if (!key.isEmpty())
            ini.write("UpdatePublicKey=" + key.toLatin1() + "\r\n");
    }

    // Setting a path again replaces its earlier answer; several tests publish a whole update first
    // and then spoil one part of it this way.
    void route(const QByteArray &path, const QByteArray &body)
    {
        HttpTestResponse r;
        r.body = body;
        server->route(path, r);
    }

    // Publishes the list, signed by the publisher, and the files under /patchwell/kalvet/. A list
    // without its version line gets one naming a later version.
    void publish(QByteArray list, const QList<QPair<QByteArray, QByteArray>> &files)
    {
        // Must come before the signing below, since the signature has to cover the list exactly as
        // it is served, version line included.
        if (!list.startsWith("version "))
            list = versioned(list);
        route(kListPath, list);
        route(kSignaturePath, m_publisher.sign(list, m_keys.filePath(QStringLiteral("list.txt"))));
        for (const auto &[name, body] : files)
            route("/patchwell/kalvet/" + name, body);
    }

    // The list is taken as given and signed even if its digest does not fit the body, so that a
    // test can reach the digest check with a good signature.
    void serve(const QByteArray &body, const QByteArray &list) { publish(list, {{"Kalvet.exe", body}}); }

    // Files and folders of the program folder besides the installed files, the settings and
    // the ones named.
    QStringList leftovers(const QStringList &expected = {}) const
    {
        // Hidden entries are included because the updater's staging and backup folders begin with
        // a dot; one left behind would show up here.
        QStringList names = QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &known : QStringList{QStringLiteral("Kalvet"), QStringLiteral("config.ini")} + expected)
            names.removeAll(known);
        return names;
    }

    // What the window must look like when another try is possible: caption, colour and weight of
    // the button, the address open for editing again, and an empty progress bar.
    void verifyIdleLook(Form1 &w)
    {
        QCOMPARE(w.cmdUpdate->text(), Form1::kIdleCaption);
        QCOMPARE(w.ButtonForeColor(), OleColor(0));
        QVERIFY(!w.ButtonEmphasis());
        QVERIFY(w.Text->isEnabled());
        QCOMPARE(w.ProgressBar->Value(), 0);
    }

    // A refusal shows exactly one box, keeps the old program and leaves no staging or backup
    // folder behind. It fits tests whose folder holds nothing but the program and config.ini.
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
        // Skipping in this function skips the tests of the whole class, since each of them depends
        // on the keys made here.
        if (!HaveOpenssl())
            QSKIP("openssl is needed to sign the test updates");
        m_publisher = UpdatePublisher::make(m_keys.filePath(QStringLiteral("publisher.pem")));
        m_stranger = UpdatePublisher::make(m_keys.filePath(QStringLiteral("stranger.pem")));
        QVERIFY(!m_publisher.publicKey.isEmpty() && !m_stranger.publicKey.isEmpty());
    }

    void init()
    {
        TestAnswerer::reset();
        exits.clear();
        // The updater ends its process when its window closes; noting the code instead keeps the
        // test program running.
        Form1::setProcessEnder([this](int code) { exits << code; });
        server = new HttpTestServer;
        QVERIFY(server->listen());
        dir = new QTemporaryDir;
        SetAppPath(dir->path());
        // Needs the port of the listening server and the folder, so it comes after both.
        writeConfig(server->hostAndPort(), m_publisher.publicKey);
        // The installed program is runnable, so a test can see whether an update keeps the mode.
        writeFile(program(), kOldProgram, 0755);
    }
    // The windows are local to the tests and already gone, so nothing still uses the server or the
    // folder when they are deleted.
    void cleanup()
    {
        delete server;
        delete dir;
        SetAppPath(QString());
    }

    void idleWindow()
    {
        Form1 w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Kalvet - Patchwell"));
        QCOMPARE(w.cmdUpdate->text(), QStringLiteral("         Patchwell"));
        // The address is put together from the UpdateHost setting and the program's path on the
        // server.
        QCOMPARE(w.Text->text(), server->url(QString::fromLatin1(kProgramPath)));
        QCOMPARE(w.infoPanel1->text(), QStringLiteral("Update Information"));
        QCOMPARE(w.ProgressBar->Theme(), 8);
        QCOMPARE(w.ProgressBar->TextStyle(), 2);
        QCOMPARE(w.size(), QSize(383, 239));
    }

    void completesWithMatchingDigest_data()
    {
        // The list may name the program either way; the download is Kalvet.exe and the installed
        // file Kalvet in both rows.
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
        // Runs the whole update, from the list and its signature to the swap, before it returns.
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Patchwell Completed Successfully!"));
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Success"));
        // 64 is the information icon with a single OK button.
        QCOMPARE(TestAnswerer::boxes()[0].style, 64);
        QCOMPARE(readAll(program()), body);
        // The downloaded file takes over the mode of the program it replaces, or the user could no
        // longer start it.
        QCOMPARE(modeOf(program()), mode_t(0755));
        // Neither the staging folder nor the backup of the old program may remain after a success.
        QCOMPARE(leftovers(), QStringList());
        QCOMPARE(w.infoPanel1->text(), QStringLiteral("Update is Complete!"));
        // OLE colours hold blue in the highest of their three bytes, so this is blue.
        QCOMPARE(w.StatusForeColor(), OleColor(0x00FF0000));
        QCOMPARE(w.cmdUpdate->text(), QStringLiteral("      Done"));
        QCOMPARE(w.ButtonStyle(), 3);
        QVERIFY(!w.ButtonEmphasis());

        // A finished update must leave the window open until the user has seen the result and
        // clicks Done.
        QCOMPARE(exits, QList<int>());
        w.cmdUpdate->click(); // Done closes the window and ends the process
        QCOMPARE(exits, QList<int>{0});
    }

    void refusesAMismatchingDigest_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("reason");
        QTest::newRow("other digest")
            << sha256Line("something else", "Kalvet.exe")
            << kNotInstalled
                   + "the SHA-256 digest of the downloaded file Kalvet.exe does not match the "
                     "one the update server lists.";
        // The list is well formed and signed but does not mention the program, so there is nothing
        // to check the download against.
        QTest::newRow("program not listed")
            << sha256Line("x", "Readme.txt")
            << kNotInstalled + "the update server lists no SHA-256 digest for Kalvet.exe.";
        QTest::newRow("name leaving the folder")
            << sha256Line("x", "../Kalvet.exe")
            << kNotInstalled
                   + "the update's list of files is not valid (line 2 names a file outside the program folder).";
        QTest::newRow("not a list") << QByteArray("<html>Welcome</html>\n")
                                    << kNotInstalled
                                           + "the update's list of files is not valid (line 2 is not a SHA-256 digest "
                                             "and a file name).";
    }
    void refusesAMismatchingDigest()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, reason);
        // The signature is good in these rows, so the refusal comes from the content of the list
        // or from the digest.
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
        const QString notSigned =
            kNotInstalled
            + "the signature of the update's list of files does not match the key UpdatePublicKey "
              "in config.ini.";
        // The control row: with the same list and body as the others it must install, so the
        // refusals below are due to the signature or the key.
        QTest::newRow("good") << "publisher"
                              << "good"
                              << "";
        QTest::newRow("signature of other bytes") << "publisher"
                                                  << "other bytes" << notSigned;
        QTest::newRow("signed with another key") << "publisher"
                                                 << "stranger" << notSigned;
        // The list is signed correctly, but config.ini holds the other key. The message is the
        // same as for a bad signature, since the check cannot tell the two apart.
        QTest::newRow("key of another publisher") << "stranger"
                                                  << "good" << notSigned;
        // "URL" is replaced in the test by the signature's address, because the server's port is
        // not known when the rows are built.
        QTest::newRow("signature missing") << "publisher"
                                           << "missing"
                                           << "The file, \"URL\" was not found!";
        // The server does offer a good signature, but without a key nothing can check it, and
        // plain http does not prove where the list came from.
        QTest::newRow("no key over http")
            << "none"
            << "good"
            << kNotInstalled
                   + "the update server is reached over plain http and config.ini holds no key UpdatePublicKey to "
                     "check the update's signature. Set UpdatePublicKey in [Settings] of config.ini, or use an "
                     "https:// update host.";
        // A setting that is no key at all gets a message of its own, which points the user to
        // config.ini rather than to the update.
        QTest::newRow("key that is no key") << "c2hvcnQ="
                                            << "good"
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
        const QByteArray list = versioned(sha256Line(body, "Kalvet.exe"));
        // Publishes a complete, installable update first; the lines below then replace just the
        // signature or the key.
        serve(body, list);
        const QString scratch = m_keys.filePath(QStringLiteral("other.txt"));
        // A single added newline is enough, since the signature must fit the served bytes exactly.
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
        const QString key = configKey == QLatin1String("publisher")  ? m_publisher.publicKey
                            : configKey == QLatin1String("stranger") ? m_stranger.publicKey
                            : configKey == QLatin1String("none")     ? QString()
                                                                     : configKey;
        // Written before the window is created, so the window works with the key of this row.
        writeConfig(server->hostAndPort(), key);

        Form1 w;
        w.cmdUpdate->click();
        if (reason.isEmpty()) {
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Patchwell Completed Successfully!"));
            QCOMPARE(readAll(program()), body);
            return;
        }
        // verifyRefused() compares the whole prompt, so the placeholder has to become the real
        // address first.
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
        // The reason why no certificate could be made becomes the text of the skip.
        if (!made.missing.isEmpty())
            QSKIP(qPrintable(made.missing));
        // The certificate is made for this test and no system store knows it, so without this step
        // the connection would be refused.
        InetTransfer::AddTrustedCertificates(made.certificate.toPem());
        // Takes the place of the plain server from init(); cleanup() deletes this one through the
        // same pointer.
        delete server;
        server = new HttpTestServer;
        QVERIFY(server->listenTls(made.certificate, made.key));
        writeConfig(server->hostAndPort(), QString());
        const QByteArray body = newProgram();
        // No signature is published here. Were one asked for, the server would answer 404 and the
        // update would fail.
        route(kListPath, versioned(sha256Line(body, "Kalvet.exe")));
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
        // 0700 differs from the mode of the program and from that of new files, so the check below
        // can tell a kept mode from a chosen one.
        writeFile(inFolder(QStringLiteral("libkalvetplatform.so")), "old platform", 0700);
        const QByteArray body = newProgram();
        const QByteArray platform(70000, 'p'), hoverly(50000, 'h'), readme("read me\n");
        // A mix of cases in one release: two files that replace installed ones and two that are
        // new.
        publish(sha256Line(body, "Kalvet.exe") + sha256Line(platform, "libkalvetplatform.so")
                    + sha256Line(hoverly, "libHoverly.so") + sha256Line(readme, "Readme.txt"),
                {{"Kalvet.exe", body},
                 {"libkalvetplatform.so", platform},
                 {"libHoverly.so", hoverly},
                 {"Readme.txt", readme}});
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Patchwell Completed Successfully!"));
        QCOMPARE(readAll(program()), body);
        QCOMPARE(readAll(inFolder(QStringLiteral("libkalvetplatform.so"))), platform);
        QCOMPARE(readAll(inFolder(QStringLiteral("libHoverly.so"))), hoverly);
        QCOMPARE(readAll(inFolder(QStringLiteral("Readme.txt"))), readme);
        // A replaced file keeps its mode; a new file that is not one of the programs does not run.
        QCOMPARE(modeOf(program()), mode_t(0755));
        QCOMPARE(modeOf(inFolder(QStringLiteral("libkalvetplatform.so"))), mode_t(0700));
        // New files get 0644, a library included: it is loaded and not started, so it needs no
        // execute bit.
        QCOMPARE(modeOf(inFolder(QStringLiteral("libHoverly.so"))), mode_t(0644));
        QCOMPARE(modeOf(inFolder(QStringLiteral("Readme.txt"))), mode_t(0644));
        QCOMPARE(leftovers({QStringLiteral("libkalvetplatform.so"), QStringLiteral("libHoverly.so"),
                            QStringLiteral("Readme.txt")}),
                 QStringList());
    }

    void missingProgramIsInstalledRunnable()
    {
        // With no old program there is no mode to take over, so the 0755 below has to come from
        // the updater's own rule for programs.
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
        // The second entry lists the digest of other bytes while the first and third are right. An
        // updater that installed file by file would already have replaced Kalvet when it noticed.
        publish(sha256Line(body, "Kalvet.exe") + sha256Line("not the platform", "libkalvetplatform.so")
                    + sha256Line(hoverly, "libHoverly.so"),
                {{"Kalvet.exe", body}, {"libkalvetplatform.so", platform}, {"libHoverly.so", hoverly}});
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt,
                 kNotInstalled
                     + "the SHA-256 digest of the downloaded file libkalvetplatform.so does not match the one "
                       "the update server lists.");
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(readAll(inFolder(QStringLiteral("libkalvetplatform.so"))), QByteArray("old platform"));
        // The third file was correct too but must not be there, for the release goes in as a whole
        // or not at all.
        QCOMPARE(leftovers({QStringLiteral("libkalvetplatform.so")}), QStringList());
        verifyIdleLook(w);
    }

    // A folder where a new file must go stops the update before anything moves.
    void folderInTheWayStopsTheUpdate()
    {
        writeFile(inFolder(QStringLiteral("libkalvetplatform.so")), "old platform", 0755);
        // The folder has a folder inside it, so neither a rename over it nor the removal of an
        // empty folder could clear the name.
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("libHoverly.so/in-the-way")));
        const QByteArray body = newProgram();
        const QByteArray platform(70000, 'p'), hoverly(50000, 'h');
        publish(sha256Line(body, "Kalvet.exe") + sha256Line(platform, "libkalvetplatform.so")
                    + sha256Line(hoverly, "libHoverly.so"),
                {{"Kalvet.exe", body}, {"libkalvetplatform.so", platform}, {"libHoverly.so", hoverly}});
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        // The fixed beginning is compared and not the rest, because the error number and its text
        // come from the system.
        QVERIFY2(TestAnswerer::boxes()[0].prompt.startsWith(QLatin1String("Cannot write file to disk.\r\rError ")),
                 qPrintable(TestAnswerer::boxes()[0].prompt));
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(modeOf(program()), mode_t(0755));
        QCOMPARE(readAll(inFolder(QStringLiteral("libkalvetplatform.so"))), QByteArray("old platform"));
        // The folder in the way is still there and counts as expected; no staging or backup folder
        // joins it.
        QCOMPARE(leftovers({QStringLiteral("libkalvetplatform.so"), QStringLiteral("libHoverly.so")}), QStringList());
        verifyIdleLook(w);
    }

    // A staged file put in place of the checked one in the middle of the swap: the ones already
    // moved go back, and the message names the file.
    void failedSwapPutsBackWhatMoved()
    {
        // A replaced file with a mode of its own, so that the undo is checked for modes as well as
        // for bytes.
        writeFile(inFolder(QStringLiteral("libkalvetplatform.so")), "old platform", 0700);
        // The staging folder lies inside the program folder and so on the same file system, where
        // a rename can move a file without copying it.
        QTemporaryDir staging(inFolder(QStringLiteral(".patchwell-staging-XXXXXX")));
        writeFile(staging.filePath(QStringLiteral("0")), "new program", 0644);
        writeFile(staging.filePath(QStringLiteral("1")), "new library", 0644);
        writeFile(staging.filePath(QStringLiteral("2")), "new platform", 0644);
        // Takes the 64 hexadecimal digits at the front of a list line; the name passed in does not
        // matter.
        const auto digest = [](const QByteArray &b) { return Sha256Line(b, "x").left(64); };
        // Staged files are named by number, and each entry gives that name, the name to install
        // under and the digest. The file that gets exchanged is last, so the other two come before
        // it.
        const QList<StagedFile> files{
            {QStringLiteral("0"), QStringLiteral("Kalvet"), digest("new program")},
            {QStringLiteral("1"), QStringLiteral("libnew.so"), digest("new library")},
            {QStringLiteral("2"), QStringLiteral("libkalvetplatform.so"), digest("new platform")}};
        // Holds the staging folder open, and the install works with the folder it holds.
        const HeldFolder held = HeldFolder::open(staging.path());
        // Passed to InstallStagedFiles(), which calls it in the course of the install, when it is
        // too late for an earlier digest check to notice the change.
        const auto swapStaged = [&] {
            writeFile(staging.filePath(QStringLiteral("other")), "hostile platform", 0644);
            // The system's rename replaces an existing file in one step, whereas QFile::rename()
            // refuses when the new name exists.
            QCOMPARE(::rename(QFile::encodeName(staging.filePath(QStringLiteral("other"))).constData(),
                              QFile::encodeName(staging.filePath(QStringLiteral("2"))).constData()),
                     0);
        };
        QString message;
        // If nothing is thrown the message stays empty and the comparison below fails.
        try {
            InstallStagedFiles(dir->path(), held, files, swapStaged);
        } catch (const InstallRefused &e) {
            message = e.description();
        }
        QCOMPARE(message,
                 QStringLiteral("the downloaded file libkalvetplatform.so was replaced after its SHA-256 digest "
                                "was checked"));
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(modeOf(program()), mode_t(0755));
        QCOMPARE(readAll(inFolder(QStringLiteral("libkalvetplatform.so"))), QByteArray("old platform"));
        QCOMPARE(modeOf(inFolder(QStringLiteral("libkalvetplatform.so"))), mode_t(0700));
        // libnew.so is not among the expected names: a file that did not exist before the swap
        // must be removed again, not just left in place. The staging folder remains because the
        // test's own QTemporaryDir owns it.
        QCOMPARE(leftovers({QStringLiteral("libkalvetplatform.so"), QFileInfo(staging.path()).fileName()}),
                 QStringList());
    }

    // An update cut off by the end of the process in the middle of its swap is undone at the
    // next start, and its staging folder goes.
    void interruptedSwapIsUndone()
    {
        // Builds by hand the state of a process that ended after both files had moved: the old
        // program in the backup, the new files in place and the list of what was swapped.
        const QString backup = inFolder(QStringLiteral(".patchwell-backup"));
        QVERIFY(QDir().mkpath(backup));
        writeFile(backup + QStringLiteral("/Kalvet"), kOldProgram, 0755);
        writeFile(program(), "new program", 0755);
        writeFile(inFolder(QStringLiteral("libHoverly.so")), "new library", 0755);
        writeFile(
            backup + QStringLiteral("/swap.lst"),
            SwapListText({swapEntry(false, program()), swapEntry(true, inFolder(QStringLiteral("libHoverly.so")))}),
            0600);
        // A staging folder from the same update with a half-finished download; nothing in it is of
        // use any more.
        QVERIFY(QDir().mkpath(inFolder(QStringLiteral(".patchwell-staging-abc123"))));
        writeFile(inFolder(QStringLiteral(".patchwell-staging-abc123/Kalvet.part")), "half", 0644);

        const RecoveryReport report = RecoverInterruptedInstall(dir->path());
        QCOMPARE(report.failure, QString());
        // Files the recovery could not deal with would be named here.
        QCOMPARE(report.leftFiles, QStringList());
        QCOMPARE(readAll(program()), kOldProgram);
        // The new library, the backup with its list and the staging folder are all gone, which
        // leaves the folder as it was before the update.
        QCOMPARE(leftovers(), QStringList());
    }

    // A status line full of HTML reaches the user as the text it is.
    void serverTextIsShownPlain()
    {
        const QByteArray body = newProgram();
        serve(body, sha256Line(body, "Kalvet.exe"));
        HttpTestResponse html;
        // A raw answer is needed because the tags belong in the status line itself, where the
        // updater takes its error text from.
        html.raw =
            "HTTP/1.1 500 <h1 style=\"color:green\">Moved</h1><a href=\"http://elsewhere.example/\">get it</a>\r\n"
            "Content-Length: 0\r\n\r\n";
        server->route(kProgramPath, html);
        Form1 w;
        w.cmdUpdate->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes()[0].prompt.contains(QLatin1String("<h1 style=\"color:green\">")));
        // Qt message boxes guess by default whether a text is HTML. The flag shows that the box
        // was told to use plain text, since finding the tags in the prompt would not prove how
        // they are drawn.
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
        // Publishes everything, then the route below takes one file away, so the answer 404 is the
        // single fault.
        serve(body, sha256Line(body, "Kalvet.exe"));
        const QByteArray missing = programMissing ? kProgramPath : kListPath;
        HttpTestResponse notFound;
        notFound.status = 404;
        notFound.reason = "Not Found";
        server->route(missing, notFound);
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt,
                 QStringLiteral("The file, \"%1\" was not found!").arg(server->url(QString::fromLatin1(missing))));
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Error"));
        // 16 is the critical icon with a single OK button.
        QCOMPARE(TestAnswerer::boxes()[0].style, 16);
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(leftovers(), QStringList());
        verifyIdleLook(w);
        // The status line must not go on naming a download that has ended.
        QVERIFY(w.infoPanel1->text() != QStringLiteral("Now Downloading: Kalvet.exe"));

        // The next click starts a new download.
        const qsizetype before = server->requests().size();
        // Puts the missing file back, so the same window must be able to complete an update after
        // a failure.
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
        // The server sends 50,000 of the 300,000 bytes and then waits, so the click below meets a
        // download that has begun and cannot finish.
        stalling.stallAfter = 50000;
        server->route(kProgramPath, stalling);
        Form1 w;
        QString statusWhileStalled;
        // Emitted while the first click is still running its download. The same button then works
        // as Cancel, and the second click is handled inside the first.
        connect(server, &HttpTestServer::stalled, &w, [&] {
            statusWhileStalled = w.infoPanel1->text();
            w.cmdUpdate->click();
        });
        w.cmdUpdate->click();

        QCOMPARE(statusWhileStalled, QStringLiteral("Now Downloading: Kalvet.exe"));
        // The user asked for the end, so there is no error box, just the status line.
        QCOMPARE(TestAnswerer::boxes().size(), 0);
        QCOMPARE(w.infoPanel1->text(), QStringLiteral("Update Canceled!"));
        // Red in the byte order of OLE colours, where the lowest byte holds the red part.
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
            // 50,000 of 300,000 bytes is 16.67 percent, rounded to 17. The second condition lets
            // the close happen once even if the same percentage is reported again.
            if (percent == QLatin1String("17") && requestsAtClose < 0) {
                progressSeen = w.ProgressBar->Value();
                requestsAtClose = server->requests().size();
                w.close();
            }
        });
        w.cmdUpdate->click();

        QCOMPARE(progressSeen, 17);
        // One exit with code 0: the close and the canceled download must not both end the process.
        QCOMPARE(exits, QList<int>{0});
        QCOMPARE(TestAnswerer::boxes().size(), 0);
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(leftovers(), QStringList());
        // Nothing more was asked of the server after the close.
        QCOMPARE(server->requests().size(), requestsAtClose);
    }

    // An address of blanks counts as empty: the click changes nothing on the window, shows no box
    // and sends no request.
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

    // ---- What a signed list may install ----

    // Refused before any file of the list is fetched, with the folder byte for byte as it was:
    // an older or the same release however well signed, a list without its version, and a list
    // that leaves out a program file of the installed version.
    void refusedReleases_data()
    {
        QTest::addColumn<QByteArray>("version");    // empty: no version line
        QTest::addColumn<QStringList>("installed"); // program files in the folder besides Kalvet
        QTest::addColumn<QString>("reason");
        const QString running = QStringLiteral(KALVET_VERSION);
        // The running version goes in now and %1 is filled by each row, so one text serves the
        // rows with different update versions.
        const QString notNewer = kNotInstalled + "the update is version %1, and version " + running
                                 + " is installed: an update must be newer than the installed version.";
        QTest::newRow("older release") << QByteArray("0.0.1") << QStringList() << notNewer.arg("0.0.1");
        QTest::newRow("same release") << running.toLatin1() << QStringList() << notNewer.arg(running);
        // For a running version 1.1.1 the list says 01.1.1.0. Leading zeros and a part of zero at
        // the end do not make it newer, and the message repeats the version as it was written.
        QTest::newRow("same release, other spelling")
            << QByteArray("0" + running.toLatin1() + ".0") << QStringList() << notNewer.arg("0" + running + ".0");
        QTest::newRow("no version line")
            << QByteArray() << QStringList()
            << kNotInstalled
                   + "the update's list of files is not valid (line 1 does not name the version: the list "
                     "must begin with a line such as \"version 1.2.3\").";
        QTest::newRow("a library of the version left out")
            << LaterVersion() << QStringList{QStringLiteral("libHoverly.so")}
            << kNotInstalled
                   + "the update's list of files does not name libHoverly.so, a file of the installed "
                     "version: an update must bring every program file, or the old and the new would be mixed.";
        // Both installed files are left out of the list, and the message names the update utility.
        QTest::newRow("the update utility left out")
            << LaterVersion() << QStringList{QStringLiteral("KalvetPatchwell"), QStringLiteral("libHoverly.so")}
            << kNotInstalled
                   + "the update's list of files does not name KalvetPatchwell, a file of the installed "
                     "version: an update must bring every program file, or the old and the new would be mixed.";
    }
    void refusedReleases()
    {
        QFETCH(QByteArray, version);
        QFETCH(QStringList, installed);
        QFETCH(QString, reason);
        for (const QString &name : installed)
            writeFile(inFolder(name), "old " + name.toLatin1(), 0755);
        const QByteArray body = newProgram();
        // Signed and routed by hand because publish() would add the version line that one of the
        // rows must do without.
        const QByteArray files = sha256Line(body, "Kalvet.exe");
        const QByteArray list = version.isEmpty() ? files : versioned(files, version);
        route(kListPath, list);
        route(kSignaturePath, m_publisher.sign(list, m_keys.filePath(QStringLiteral("list.txt"))));
        route(kProgramPath, body);
        // Taken after the installed files are written and before the window exists, so it covers
        // whatever the window might do to the folder.
        const QStringList before = snapshot(dir->path());

        Form1 w;
        w.cmdUpdate->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, reason);
        QCOMPARE(snapshot(dir->path()), before);
        // The refusal must come before the program is asked for, although its file is on the
        // server and its digest is right.
        for (const HttpTestRequest &r : server->requests())
            QVERIFY(r.target == kListPath || r.target == kSignaturePath);
        verifyIdleLook(w);
    }

    // A signed list that names one of the user's files (or the update check's own) is refused,
    // with the name, before anything is fetched; the user's files stay as they are.
    void userFilesAreNeverReplaced_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("why");
        const QString catalogue = QStringLiteral("it is the catalogue");
        QTest::newRow("catalogue") << QByteArray("data.mdb") << catalogue;
        // The name differs from data.mdb in case alone and is refused all the same, as a file
        // system that ignores case would take both for one file.
        QTest::newRow("catalogue, other case") << QByteArray("Data.MDB") << catalogue;
        // The journal and the write-ahead log belong to the database; exchanging one of them could
        // damage the catalogue as surely as exchanging the database itself.
        QTest::newRow("catalogue's journal") << QByteArray("data.mdb-journal") << catalogue;
        QTest::newRow("catalogue's write-ahead log") << QByteArray("data.mdb-wal") << catalogue;
        QTest::newRow("copy a compaction makes") << QByteArray("data.mdb.Ab12Cd.compact") << catalogue;
        // The test's config.ini names trains.sqlite as the catalogue. The rows above show that
        // data.mdb stays protected even then.
        QTest::newRow("configured catalogue") << QByteArray("trains.sqlite") << catalogue;
        QTest::newRow("configured catalogue's shared memory") << QByteArray("Trains.sqlite-shm") << catalogue;
        QTest::newRow("settings") << QByteArray("config.ini") << QStringLiteral("it holds the settings");
        QTest::newRow("set-up switches") << QByteArray("kalvetsetup.txt")
                                         << QStringLiteral("it holds the user's set-up switches");
        QTest::newRow("quick-start switch")
            << QByteArray("StartInfoReq.txt") << QStringLiteral("it holds the user's set-up switches");
        QTest::newRow("backup folder") << QByteArray("Backup") << QStringLiteral("it is the catalogue's backup folder");
        QTest::newRow("version file") << QByteArray("newVersion.txt")
                                      << QStringLiteral("it is one of the update check's files");
        QTest::newRow("list of files") << QByteArray("newVersionFiles.txt")
                                       << QStringLiteral("it is one of the update check's files");
        QTest::newRow("signature") << QByteArray("newVersionFiles.txt.sig")
                                   << QStringLiteral("it is one of the update check's files");
    }
    void userFilesAreNeverReplaced()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, why);
        // Written here and not by writeConfig(), which always names data.mdb as the database.
        QFile ini(inFolder(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Settings]\r\nDatabase=" + QFile::encodeName(inFolder(QStringLiteral("trains.sqlite")))
                  + "\r\nUpdateHost=" + server->hostAndPort().toLatin1()
                  + "\r\nUpdatePublicKey=" + m_publisher.publicKey.toLatin1() + "\r\n");
        // Closing writes out the buffered lines; the snapshot and the window below must both see
        // the finished file.
        ini.close();
        writeFile(inFolder(QStringLiteral("data.mdb")), "the catalogue", 0644);
        writeFile(inFolder(QStringLiteral("kalvetsetup.txt")), "True;True\r\n", 0644);
        writeFile(inFolder(QStringLiteral("StartInfoReq.txt")), "False\r\n", 0644);
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("Backup")));
        writeFile(inFolder(QStringLiteral("Backup/data.mdb.bak")), "the backup", 0644);
        // The program's own entry is valid, so the extra name is the one reason to refuse.
        const QByteArray body = newProgram(), hostile("hostile bytes");
        // The named file is not even published: it must never be asked for.
        publish(sha256Line(body, "Kalvet.exe") + sha256Line(hostile, name), {{"Kalvet.exe", body}});
        const QStringList before = snapshot(dir->path());

        Form1 w;
        w.cmdUpdate->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, kNotInstalled + "the update's list of files names "
                                                      + QString::fromLatin1(name)
                                                      + ", which an update never replaces: " + why + ".");
        QCOMPARE(snapshot(dir->path()), before);
        for (const HttpTestRequest &r : server->requests())
            QVERIFY(r.target == kListPath || r.target == kSignaturePath);
    }

    // A staged file put in place of the one whose digest was taken as it arrived is never
    // installed: the install takes the digest again from the very file it moves.
    void stagedFileSwappedAfterItsCheck()
    {
        const QByteArray body = newProgram();
        serve(body, sha256Line(body, "Kalvet.exe"));
        const QStringList before = snapshot(dir->path());
        Form1 w;
        int swapped = 0;
        // The signal may come when the list has arrived and the program is not there yet; the test
        // for the file named 0 below passes over that case.
        connect(w.FileDownloader, &FileDownloader::DowloadComplete, &w, [&] {
            for (const QString &staging :
                 QDir(dir->path()).entryList({QStringLiteral(".patchwell-staging-*")}, QDir::Dirs | QDir::Hidden)) {
                const QDir folder(inFolder(staging));
                // Only the owner may enter the staging folder, which keeps other users of the
                // machine from reaching the files in it.
                QCOMPARE(modeOf(folder.path()), mode_t(0700));
                const QString program = folder.filePath(QStringLiteral("0"));
                if (!QFile::exists(program))
                    continue;
                writeFile(folder.filePath(QStringLiteral("hostile")), "#!/bin/sh\necho hostile\n", 0755);
                // QFile::rename() does not replace an existing file, so the checked one has to go
                // first.
                QVERIFY(QFile::remove(program));
                QVERIFY(QFile::rename(folder.filePath(QStringLiteral("hostile")), program));
                ++swapped;
            }
        });
        w.cmdUpdate->click();
        // Makes sure the exchange really took place, and once; otherwise the refusal below would
        // prove nothing.
        QCOMPARE(swapped, 1);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt,
                 kNotInstalled + "the downloaded file Kalvet changed after its SHA-256 digest was checked.");
        // Equal to the state before the click, so the staging folder with the exchanged file has
        // been removed too.
        QCOMPARE(snapshot(dir->path()), before);
        verifyIdleLook(w);
    }

    // Someone who can write the program folder moves the staging folder away while the program
    // is downloaded and puts a link to another folder at its name. Refused or honest, the update
    // never works through that link: the other folder stays whole, the folder that was moved is
    // emptied through the descriptor held since it was made, and the installed files stay as
    // they were (the name no longer holds the folder the update made).
    void linkAtTheStagingName_data()
    {
        QTest::addColumn<bool>("honest");
        QTest::newRow("refused update") << false;
        QTest::newRow("honest update") << true;
    }
    void linkAtTheStagingName()
    {
        QFETCH(bool, honest);
        QTemporaryDir outside;
        writeFile(outside.filePath(QStringLiteral("precious.txt")), "the user's file", 0644);
        // This file and the next bear names the updater uses in its staging folder. If it worked
        // by path through the link, they would be overwritten or deleted.
        writeFile(outside.filePath(QStringLiteral("0")), "named like a download", 0644);
        writeFile(outside.filePath(QStringLiteral("newVersionFiles.txt")), "named like the list", 0644);
        QVERIFY(QDir(outside.path()).mkdir(QStringLiteral("sub")));
        writeFile(outside.filePath(QStringLiteral("sub/deep.txt")), "deep", 0644);
        const QStringList outsideBefore = snapshot(outside.path());
        const QByteArray body = newProgram();
        // In the refused case the digest is that of other bytes, so the update ends at the digest
        // check; the honest one gets as far as the install.
        serve(body, sha256Line(honest ? body : QByteArray("other bytes"), "Kalvet.exe"));
        const QString moved = inFolder(QStringLiteral("moved-away"));
        QString staging;
        Form1 w;
        // The program's request arrives after the list was staged and before a byte of the
        // program is: the server answers it only once the link is in place.
        connect(server, &HttpTestServer::requestReceived, &w, [&](const QByteArray &target) {
            // Skips the requests for the list and its signature, and any later request once the
            // link is in place.
            if (target != kProgramPath || !staging.isEmpty())
                return;
            const QStringList found =
                QDir(dir->path()).entryList({QStringLiteral(".patchwell-staging-*")}, QDir::Dirs | QDir::Hidden);
            QCOMPARE(found.size(), 1);
            staging = inFolder(found.first());
            // The open folder keeps its identity under the new name, while its old name now leads
            // to the folder outside.
            QVERIFY(QDir().rename(staging, moved));
            QVERIFY(QFile::link(outside.path(), staging));
        });
        w.cmdUpdate->click();

        QVERIFY(!staging.isEmpty());
        QCOMPARE(snapshot(outside.path()), outsideBefore);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        // The honest update notices at the install that the name no longer belongs to its folder;
        // the other has already failed on the digest.
        QCOMPARE(TestAnswerer::boxes()[0].prompt,
                 honest ? kNotInstalled + "the staging folder " + staging + " was replaced while the update ran."
                        : kNotInstalled
                              + "the SHA-256 digest of the downloaded file Kalvet.exe does not match the "
                                "one the update server lists.");
        QCOMPARE(readAll(program()), kOldProgram);
        // The moved folder is still there but empty, so the cleaning up reached it although its
        // name had changed.
        QCOMPARE(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // The link is not the updater's own folder, so it is left where it is and not removed.
        QVERIFY(QFileInfo(staging).isSymLink());
        QCOMPARE(leftovers({QStringLiteral("moved-away"), QFileInfo(staging).fileName()}), QStringList());
        verifyIdleLook(w);
    }

    // A name the program folder's file system cannot hold (in bytes) is refused before anything
    // is fetched, so no swap can fail half-way on it; Kalvet then starts as usual.
    void nameLongerThanTheFileSystemAllows_data()
    {
        QTest::addColumn<QString>("name");
        // File names on the usual Linux file systems hold at most 255 bytes, so this is one too
        // many.
        QTest::newRow("256 bytes") << QString(256, QLatin1Char('n'));
        // The euro sign takes three bytes in UTF-8, so this name has 300 bytes in 100 characters.
        // A limit counted in characters would let it pass.
        QTest::newRow("100 characters of three bytes") << QString(100, QChar(0x20AC));
    }
    void nameLongerThanTheFileSystemAllows()
    {
        QFETCH(QString, name);
        const QByteArray body = newProgram();
        // The long name is listed but its file is not published, so the refusal cannot depend on
        // fetching it.
        publish(sha256Line(body, "Kalvet.exe") + sha256Line("long", name.toUtf8()), {{"Kalvet.exe", body}});
        const QStringList before = snapshot(dir->path());

        Form1 w;
        w.cmdUpdate->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        // The message gives the first 60 characters followed by dots, so that the box stays
        // readable.
        QCOMPARE(TestAnswerer::boxes()[0].prompt, kNotInstalled + "the update's list of files names " + name.left(60)
                                                      + "..., a name longer than the file system of " + dir->path()
                                                      + " allows.");
        QCOMPARE(snapshot(dir->path()), before);
        for (const HttpTestRequest &r : server->requests())
            QVERIFY(r.target == kListPath || r.target == kSignaturePath);

        QString message;
        // With nothing interrupted it succeeds, gives no message and leaves the folder alone.
        QVERIFY(FinishInterruptedUpdate(dir->path(), &message));
        QCOMPARE(message, QString());
        QCOMPARE(snapshot(dir->path()), before);
    }

    // A catalogue kept in another folder shares no name with the program's files: whatever it
    // is called, an honest release goes in, and the catalogue is not touched.
    void catalogueElsewhereDoesNotBlockAnUpdate_data()
    {
        QTest::addColumn<QString>("catalogue");
        // The catalogue has the same file name as the program but lies in another folder, so a
        // comparison by name alone would refuse every release.
        QTest::newRow("named like the program") << QStringLiteral("Kalvet");
        // With "lib" as the catalogue's name, a comparison of beginnings would take libHoverly.so
        // for a file that belongs to the catalogue.
        QTest::newRow("named like the libraries' prefix") << QStringLiteral("lib");
    }
    void catalogueElsewhereDoesNotBlockAnUpdate()
    {
        QFETCH(QString, catalogue);
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath(catalogue);
        writeFile(path, "the catalogue", 0644);
        QFile ini(inFolder(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Settings]\r\nDatabase=" + QFile::encodeName(path)
                  + "\r\nUpdateHost=" + server->hostAndPort().toLatin1()
                  + "\r\nUpdatePublicKey=" + m_publisher.publicKey.toLatin1() + "\r\n");
        ini.close();
        writeFile(inFolder(QStringLiteral("libHoverly.so")), "old hoverly", 0644);
        const QByteArray body = newProgram(), hoverly(40000, 'h'), patchwell("#!/bin/sh\necho patchwell\n");
        // The list has to name libHoverly.so because it is installed; without it the release would
        // be refused for another reason.
        publish(sha256Line(body, "Kalvet.exe") + sha256Line(patchwell, "KalvetPatchwell")
                    + sha256Line(hoverly, "libHoverly.so"),
                {{"Kalvet.exe", body}, {"KalvetPatchwell", patchwell}, {"libHoverly.so", hoverly}});

        Form1 w;
        w.cmdUpdate->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Patchwell Completed Successfully!"));
        QCOMPARE(readAll(program()), body);
        QCOMPARE(readAll(inFolder(QStringLiteral("libHoverly.so"))), hoverly);
        QCOMPARE(readAll(inFolder(QStringLiteral("KalvetPatchwell"))), patchwell);
        QCOMPARE(readAll(path), QByteArray("the catalogue"));
        QCOMPARE(leftovers({QStringLiteral("libHoverly.so"), QStringLiteral("KalvetPatchwell")}), QStringList());
    }

    // A library installed as a link to its file is a file of the installed version like any
    // other: a list that leaves it out would leave the old library beside the new program.
    void linkedLibraryCountsAsInstalled()
    {
        writeFile(inFolder(QStringLiteral("libHoverly.so.1")), "old hoverly", 0644);
        // The link holds the plain relative name, as library links usually do, and leads to the
        // file in the same folder.
        QVERIFY(QFile::link(QStringLiteral("libHoverly.so.1"), inFolder(QStringLiteral("libHoverly.so"))));
        const QByteArray body = newProgram();
        serve(body, sha256Line(body, "Kalvet.exe"));
        const QStringList before = snapshot(dir->path());

        Form1 w;
        w.cmdUpdate->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt,
                 kNotInstalled
                     + "the update's list of files does not name libHoverly.so, a file of the installed "
                       "version: an update must bring every program file, or the old and the new would be mixed.");
        QCOMPARE(snapshot(dir->path()), before);
        // The snapshot reads through links, so a link replaced by a copy of its target would look
        // the same there; this line tells the two apart.
        QVERIFY(QFileInfo(inFolder(QStringLiteral("libHoverly.so"))).isSymLink());
    }

    // An empty file is a file of the release like any other (its digest says it is empty, so
    // nothing is fetched for it); "x.part" and "x" are two files, in either order; a new program
    // may run, a new file of any other kind may not.
    void emptyAndPartFilesAndModes()
    {
        const QByteArray body = newProgram(), part("the part file\n"), x("the x file\n"), tool("#!/bin/sh\n");
        // x.part is listed before x, so a scheme that stored the download of x under x.part would
        // overwrite a finished file. empty.dat is listed but not published, so asking for it would
        // end the update with an error.
        publish(sha256Line(body, "Kalvet.exe") + sha256Line("", "empty.dat") + sha256Line(part, "x.part")
                    + sha256Line(x, "x") + sha256Line(tool, "hoverly-register"),
                {{"Kalvet.exe", body}, {"x.part", part}, {"x", x}, {"hoverly-register", tool}});
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Patchwell Completed Successfully!"));
        QCOMPARE(readAll(program()), body);
        // readAll() would give "<missing>" had the file not been created, so this proves that an
        // empty file is there.
        QCOMPARE(readAll(inFolder(QStringLiteral("empty.dat"))), QByteArray(""));
        QCOMPARE(readAll(inFolder(QStringLiteral("x.part"))), part);
        QCOMPARE(readAll(inFolder(QStringLiteral("x"))), x);
        QCOMPARE(modeOf(inFolder(QStringLiteral("empty.dat"))), mode_t(0644));
        QCOMPARE(modeOf(inFolder(QStringLiteral("x"))), mode_t(0644));
        // hoverly-register is new like the others but counts as one of the programs, so it gets
        // 0755 where they get 0644.
        QCOMPARE(modeOf(inFolder(QStringLiteral("hoverly-register"))), mode_t(0755));
        QCOMPARE(leftovers({QStringLiteral("empty.dat"), QStringLiteral("x.part"), QStringLiteral("x"),
                            QStringLiteral("hoverly-register")}),
                 QStringList());
        for (const HttpTestRequest &r : server->requests())
            QVERIFY(!r.target.endsWith("empty.dat"));
    }

    // A body without a length: the status line counts what has arrived, so the user sees it move.
    void progressWithoutALength()
    {
        const QByteArray body = newProgram();
        serve(body, sha256Line(body, "Kalvet.exe"));
        HttpTestResponse chunked;
        chunked.body = body;
        // Chunked transfer sends no length, so no percentage can be worked out and the status line
        // has to show an amount.
        chunked.chunked = true;
        chunked.chunkSize = 16 * 1024;
        // Three pieces of 16 KB with 20 ms after them give the window time for several separate
        // updates of the status line.
        chunked.pieces = {16 * 1024, 16 * 1024, 16 * 1024};
        chunked.pauseMs = 20;
        server->route(kProgramPath, chunked);
        Form1 w;
        QStringList statuses;
        // Notes a status when it differs from the last one, so the size of the list is the number
        // of changes the user could see.
        connect(w.FileDownloader, &FileDownloader::DownloadReceived, &w, [&] {
            if (statuses.isEmpty() || statuses.last() != w.infoPanel1->text())
                statuses << w.infoPanel1->text();
        });
        w.cmdUpdate->click();

        QCOMPARE(readAll(program()), body);
        QVERIFY2(statuses.size() >= 3, qPrintable(statuses.join(QLatin1Char('|'))));
        // The amount may hold dots or commas, because the thousands separator depends on the
        // locale.
        for (const QString &status : statuses)
            QVERIFY2(QRegularExpression(QStringLiteral("^Now Downloading: Kalvet\\.exe \\([0-9,.]+ KB so far\\)$"))
                         .match(status)
                         .hasMatch(),
                     qPrintable(status));
        // 300,000 divided by 1024 is 292 in whole numbers, so the last status counts the complete
        // body, rounded down and written in the locale's own way.
        QCOMPARE(
            statuses.last(),
            QStringLiteral("Now Downloading: Kalvet.exe (%1 KB so far)").arg(QLocale().toString(body.size() / 1024)));
    }
};

// As the class is defined in this source file, its moc output has to be included here as well,
// after the class.
KALVET_TEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
