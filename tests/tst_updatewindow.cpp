#include "support/testmain.h"

#include "platform/apppath.h"
#include "support/httptestserver.h"
#include "updater/Form1.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
const QByteArray kProgramPath = "/patchwell/kalvet/Kalvet.exe";
const QByteArray kListPath = "/patchwell/kalvet/newVersionFiles.txt";
const QByteArray kOldProgram = "#!/bin/sh\necho old\n";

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
} // namespace

class TestUpdateWindow : public QObject {
    Q_OBJECT
    HttpTestServer *server = nullptr;
    QTemporaryDir *dir = nullptr;
    QList<int> exits;

    QString program() const { return dir->filePath(QStringLiteral("Kalvet")); }

    void serve(const QByteArray &body, const QByteArray &list)
    {
        HttpTestResponse file;
        file.body = body;
        server->route(kProgramPath, file);
        HttpTestResponse digests;
        digests.body = list;
        server->route(kListPath, digests);
    }

    // Files of the program folder besides the installed program, the settings and the list.
    QStringList leftovers() const
    {
        QStringList names = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);
        for (const char *known : {"Kalvet", "config.ini", "newVersionFiles.txt"})
            names.removeAll(QString::fromLatin1(known));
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

private slots:
    void init()
    {
        TestAnswerer::reset();
        exits.clear();
        Form1::setProcessEnder([this](int code) { exits << code; });
        server = new HttpTestServer;
        QVERIFY(server->listen());
        dir = new QTemporaryDir;
        SetAppPathForTesting(dir->path());
        QFile ini(dir->filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\r\nDatabase=data.mdb\r\nUpdateHost=" + server->hostAndPort().toLatin1() + "\r\n");
        ini.close();
        QFile old(program());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(kOldProgram);
        old.close();
        QVERIFY(old.setPermissions(old.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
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
        serve(body, sha256Line("other", "Readme.txt") + sha256Line(body, listedName));
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Patchwell Completed Successfully!"));
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Success"));
        QCOMPARE(TestAnswerer::boxes()[0].style, 64);
        QCOMPARE(readAll(program()), body);
        QVERIFY(QFile::permissions(program()).testFlag(QFile::ExeOwner));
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
        QTest::newRow("other digest")
            << sha256Line("something else", "Kalvet.exe")
            << "The update was not installed: the SHA-256 digest of the downloaded file does not match the one the "
               "update server lists.";
        QTest::newRow("program not listed")
            << sha256Line("x", "Readme.txt")
            << "The update was not installed: the update server lists no SHA-256 digest for Kalvet.exe.";
    }
    void refusesAMismatchingDigest()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, reason);
        serve(newProgram(), list);
        Form1 w;
        w.cmdUpdate->click();

        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, reason);
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Error"));
        QCOMPARE(readAll(program()), kOldProgram);
        QCOMPARE(leftovers(), QStringList());
        verifyIdleLook(w);
    }

    void notFoundReturnsToIdle_data()
    {
        QTest::addColumn<bool>("programMissing");
        QTest::newRow("program") << true;
        QTest::newRow("digest list") << false;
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
        HttpTestResponse found;
        found.body = programMissing ? body : sha256Line(body, "Kalvet.exe");
        server->route(missing, found);
        w.cmdUpdate->click();
        QVERIFY(server->requests().size() > before);
        QCOMPARE(readAll(program()), body);
    }

    void cancelByTheButton()
    {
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
        HttpTestResponse stalling;
        stalling.body = newProgram();
        stalling.stallAfter = 50000;
        server->route(kProgramPath, stalling);
        Form1 w;
        w.show();
        // The last chunk before the server stalls brings 50,000 of 300,000 bytes: 17 %.
        int progressSeen = 0;
        connect(w.FileDownloader, &FileDownloader::DownloadProgress, &w, [&](const QString &percent) {
            if (percent == QLatin1String("17")) {
                progressSeen = w.ProgressBar->Value();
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
        QCOMPARE(server->requests().size(), 1);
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
