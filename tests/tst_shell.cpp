#include "platform/shell.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TestShell : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init() { TestAnswerer::reset(); }

    void targets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("http") << "http://example.org/x?a=1" << "http://example.org/x?a=1";
        QTest::newRow("https") << "HTTPS://example.org" << "https://example.org";
        QTest::newRow("ftp") << "ftp://ftp.example.org/pub" << "ftp://ftp.example.org/pub";
        QTest::newRow("mailto") << "mailto:support@example.org" << "mailto:support@example.org";
        QTest::newRow("bare www") << "www.example.org" << "http://www.example.org";
        QTest::newRow("absolute path") << "/opt/kalvet/Help/Main.htm" << "file:///opt/kalvet/Help/Main.htm";
        QTest::newRow("file url") << "file:///tmp/a.pdf" << "file:///tmp/a.pdf";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << "";
        QTest::newRow("smb") << "smb://host/share" << "";
        QTest::newRow("remote file url") << "file://host/share/a" << "";
        QTest::newRow("http without host") << "http:/x" << "";
        QTest::newRow("empty") << "" << "";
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
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QCOMPARE(ShellExecuteOpen(file), shell::kSuccess);
        QCOMPARE(ShellExecuteOpen(m_dir.path()), shell::kSuccess);           // a folder opens too
        QCOMPARE(ShellExecuteOpen(m_dir.filePath("missing.pdf")), shell::ERROR_FILE_NOT_FOUND);
        QCOMPARE(ShellExecuteOpen(m_dir.filePath("no/such/x.pdf")), shell::ERROR_PATH_NOT_FOUND);
        QCOMPARE(ShellExecuteOpen(QStringLiteral("rm -rf ~")), shell::ERROR_FILE_NOT_FOUND);
        ShellRecorder::queueLaunchResult(false);
        QCOMPARE(ShellExecuteOpen(QStringLiteral("http://example.org")), shell::SE_ERR_NOASSOC);

        // Every request was recorded; nothing was launched for real.
        QCOMPARE(ShellRecorder::opened().size(), 6);
        QCOMPARE(ShellRecorder::opened().first().url, QUrl::fromLocalFile(file));
    }
};

KALVET_TEST_MAIN(TestShell)
#include "tst_shell.moc"
