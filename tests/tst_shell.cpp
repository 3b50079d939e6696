/*
 * Turns typed link and path text into URLs through ShellTargetUrl and WebLinkUrl, and opens
 * targets through ShellExecuteOpen. The two URL tables share one convention: an empty expected
 * text means that the function must return an invalid QUrl. For opening, one test checks the code
 * that comes back at once, and another runs a small script in place of xdg-open to check the code
 * that reaches a callback later. ShellRecorder supplies queued launch results and keeps the
 * requests, or lets a launch really happen.
 */
#include "platform/shell.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The one folder serves the whole run, so files made by one test are still there for the next.
// Names that have to be missing, such as missing.pdf, must not be created by another test.
class TestShell : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init() { TestAnswerer::reset(); }

    void targets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("http") << "http://example.org/x?a=1"
                              << "http://example.org/x?a=1";
        // The scheme is matched in any letter case and comes out in lower case.
        QTest::newRow("https") << "HTTPS://example.org"
                               << "https://example.org";
        QTest::newRow("ftp") << "ftp://ftp.example.org/pub"
                             << "ftp://ftp.example.org/pub";
        QTest::newRow("mailto") << "mailto:support@example.org"
                                << "mailto:support@example.org";
        QTest::newRow("bare www") << "www.example.org"
                                  << "http://www.example.org";
        QTest::newRow("absolute path") << "/opt/kalvet/Help/Main.htm"
                                       << "file:///opt/kalvet/Help/Main.htm";
        QTest::newRow("file url") << "file:///tmp/a.pdf"
                                  << "file:///tmp/a.pdf";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>"
                              << "";
        QTest::newRow("smb") << "smb://host/share"
                             << "";
        QTest::newRow("remote file url") << "file://host/share/a"
                                         << "";
        // With a single slash, /x is a path and the host is empty, so the known scheme alone is
        // not enough.
        QTest::newRow("http without host") << "http:/x"
                                           << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("bare host") << "trains.com"
                                   << "http://trains.com";
        // Without a scheme, text needs a leading slash to count as a path or the look of a host
        // name to count as a link. This has neither, while trains.com passes by its dot.
        QTest::newRow("a relative name is no path") << "notes"
                                                    << "";
    }

    // The one rule for a web link's address, used wherever a link is opened or written.
    void webLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("www") << "www.trains.com"
                             << "http://www.trains.com";
        QTest::newRow("bare host") << "trains.com"
                                   << "http://trains.com";
        QTest::newRow("host and path") << "trains.com/layouts/n-scale?page=2#top"
                                       << "http://trains.com/layouts/n-scale?page=2#top";
        // The part before the colon would also be a valid scheme by URL syntax, so host and port
        // must be recognised before the text is judged by its scheme. The localhost row depends on
        // the same order.
        QTest::newRow("host and port") << "trains.com:8080/x"
                                       << "http://trains.com:8080/x";
        QTest::newRow("spaces around") << "  www.trains.com  "
                                       << "http://www.trains.com";
        QTest::newRow("upper-case host") << "WWW.Trains.COM"
                                         << "http://www.trains.com";
        QTest::newRow("IPv4 address") << "192.168.1.20/club"
                                      << "http://192.168.1.20/club";
        QTest::newRow("localhost") << "localhost:8080"
                                   << "http://localhost:8080";
        QTest::newRow("http") << "http://trains.com/a"
                              << "http://trains.com/a";
        QTest::newRow("https") << "https://www.nmra.org"
                               << "https://www.nmra.org";
        QTest::newRow("ftp") << "ftp://ftp.trains.com/pub"
                             << "ftp://ftp.trains.com/pub";
        QTest::newRow("mailto") << "mailto:club@trains.com"
                                << "mailto:club@trains.com";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("JavaScript in capitals") << "JavaScript:alert(1)"
                                                << "";
        QTest::newRow("vbscript") << "vbscript:msgbox"
                                  << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>"
                              << "";
        // This and the absolute path are where the two functions part: ShellTargetUrl accepts
        // local files, a web link must not lead to one.
        QTest::newRow("file url") << "file:///etc/passwd"
                                  << "";
        QTest::newRow("absolute path") << "/etc/passwd"
                                       << "";
        QTest::newRow("bare word") << "trains"
                                   << "";
        QTest::newRow("mail address without scheme") << "club@trains.com"
                                                     << "";
        QTest::newRow("command line") << "sh -c 'touch /tmp/x'"
                                      << "";
        // A dot alone does not make a host: 1.5 is refused, while the four-part address above is
        // accepted.
        QTest::newRow("numbers only") << "1.5"
                                      << "";
        QTest::newRow("bad port") << "trains.com:80a"
                                  << "";
        QTest::newRow("mailto without address") << "mailto:"
                                                << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void webLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, url);
        const QUrl got = WebLinkUrl(link);
        if (url.isEmpty())
            QVERIFY2(!got.isValid(), qPrintable(got.toString()));
        else
            QCOMPARE(got.toString(), url);
    }

    // The desktop's opener says, after the hand-over, whether a program took the target: xdg-open
    // ends with 3 or 4 when it finds none. A stand-in opener on the PATH answers here.
    void desktopOpenerVerdict_data()
    {
        // Exit codes 3 and 4 must both arrive as SE_ERR_NOASSOC; with 0 the callback must leave
        // late at zero.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("lateFailure");
        QTest::newRow("a program took it") << 0 << false;
        QTest::newRow("no program for it") << 3 << true;
        QTest::newRow("the action failed") << 4 << true;
    }
    void desktopOpenerVerdict()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, lateFailure);
        QTemporaryDir bin;
        const QString argsFile = bin.filePath("args");
        const QString opener = bin.filePath("xdg-open");
        {
            // The inner block closes the script before it is used, so its text is written out and
            // nothing holds it open for writing when it is started.
            QFile f(opener);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The script writes the number of its arguments and then the first one, and ends with
            // the row's code. Only %1 and %2 are filled in by arg(); the %s stays for printf.
            f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '%1'\nexit %2\n")
                        .arg(argsFile)
                        .arg(exitCode)
                        .toUtf8());
        }
        QVERIFY(
            QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The script's folder goes in front, so its xdg-open is found first. The rest of the path
        // stays for anything else that has to be found.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
        ShellRecorder::setLaunchForReal(true);
        // A shell would split this name at the spaces and the semicolon, so it arrives in one
        // piece only if no shell line is built from it.
        const QString file = m_dir.filePath("track plan; rm -rf ~.pdf");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        int late = 0;
        // Success here only means that the target was handed over, even in the rows where the
        // opener fails. Its verdict comes through the callback, which writes into a local
        // variable, so the test waits for it before returning.
        const int result = ShellExecuteOpen(file, shell::SW_SHOWDEFAULT, [&late](int code) { late = code; });
        QCOMPARE(result, shell::kSuccess);
        // The opener is a separate process, so its output is waited for. A file that does not
        // exist yet has size 0.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(argsFile).size() > 0, 5000);
        // A failure is waited for until it arrives. For success there is nothing to wait for, so
        // the test lets 300 milliseconds of events pass and then checks that no code came.
        if (lateFailure)
            QTRY_COMPARE_WITH_TIMEOUT(late, shell::SE_ERR_NOASSOC, 5000);
        else
            QTest::qWait(300);
        QCOMPARE(late, lateFailure ? shell::SE_ERR_NOASSOC : 0);
        qputenv("PATH", path);
        // The opener got the file as one argument, never a command line.
        QFile args(argsFile);
        QVERIFY(args.open(QIODevice::ReadOnly));
        // For this file the text is 1, a line end, the full path and a line end. Splitting at
        // spaces would have raised the count.
        QCOMPARE(QString::fromUtf8(args.readAll()), QStringLiteral("1\n") + file + QLatin1Char('\n'));
    }
    void targets()
    {
        QFETCH(QString, target);
        QFETCH(QString, url);
        const QUrl got = ShellTargetUrl(target);
        if (url.isEmpty())
            QVERIFY2(!got.isValid(), qPrintable(got.toString()));
        else
            QCOMPARE(got.toString(), url);
    }

    void resultCodes()
    {
        const QString file = m_dir.filePath("manual.pdf");
        QFile f(file);
        // Opening for writing creates the empty file; its existence is all that the first call
        // needs.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QCOMPARE(ShellExecuteOpen(file), shell::kSuccess);
        QCOMPARE(ShellExecuteOpen(m_dir.path()), shell::kSuccess); // a folder opens too
        // The folder exists and only the file is missing. In the next call the folder no/such is
        // missing too, which gives the path code instead.
        QCOMPARE(ShellExecuteOpen(m_dir.filePath("missing.pdf")), shell::ERROR_FILE_NOT_FOUND);
        QCOMPARE(ShellExecuteOpen(m_dir.filePath("no/such/x.pdf")), shell::ERROR_PATH_NOT_FOUND);
        // This is neither a path nor a link, so it is answered like a file that does not exist.
        QCOMPARE(ShellExecuteOpen(QStringLiteral("rm -rf ~")), shell::ERROR_FILE_NOT_FOUND);
        // Applies to the next launch, so it has to stand directly before the call it is meant for.
        ShellRecorder::queueLaunchResult(false);
        QCOMPARE(ShellExecuteOpen(QStringLiteral("http://example.org")), shell::SE_ERR_NOASSOC);

        // Every request was recorded; nothing was launched for real.
        QCOMPARE(ShellRecorder::opened().size(), 6);
        QCOMPARE(ShellRecorder::opened().first().url, QUrl::fromLocalFile(file));
    }
};

KALVET_TEST_MAIN(TestShell)
#include "tst_shell.moc"
