/*
 * Drives FileDownloader against a local HTTP server and compares the returned result, the signals
 * it sent and the bytes left on disk. For each test or data row, init() makes a new server and a
 * temporary folder holding an executable old program as the destination. A test then routes an
 * answer, sets limits on the downloader, connects a Recorder and calls DownloadFile, which handles
 * events while it blocks, so signals and timers can run inside the call. A refused download has to
 * leave the old program as it was, while a successful one replaces it with the served body.
 */
#include "support/testmain.h"

#include "support/httptestserver.h"
#include "updater/DownLoaderModule.h"
#include "updater/FileDownloader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Everything one download reported, in order.
struct Recorder {
    // Each list keeps texts in arrival order and with repeats, so comparing a whole list also
    // proves that nothing was reported twice.
    QStringList errors;
    QStringList events;
    QStringList progress;
    int completes = 0;

    // The lambdas capture this, so a Recorder must stay at its address, uncopied, for as long as
    // the downloader can still send signals. Create it after the downloader and before
    // DownloadFile, or early signals are missed.
    explicit Recorder(FileDownloader &d)
    {
        QObject::connect(&d, &FileDownloader::DownloadErrors, [this](const QString &s) { errors << s; });
        QObject::connect(&d, &FileDownloader::DownloadEvents, [this](const QString &s) { events << s; });
        QObject::connect(&d, &FileDownloader::DownloadProgress, [this](const QString &s) { progress << s; });
        QObject::connect(&d, &FileDownloader::DowloadComplete, [this] { ++completes; });
    }
};

// QVERIFY can't be used here because it returns without a value, so an unreadable file gives a
// marker text instead. The marker differs from an empty file, and the caller's comparison then
// fails with a readable message.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed QVERIFY returns from this helper only; the calling test carries on, although the
// failure is recorded.
void writeFile(const QString &path, const QByteArray &data, QFile::Permissions perms)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    // Permissions are set after creation because the process's umask would otherwise trim the bits
    // that a new file receives.
    QVERIFY(f.setPermissions(perms));
}

// Builds repeatable data in which lost or shifted blocks show up. The i * 7 part repeats after 256
// bytes, so i / 251 is added to break the period: byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF
// = 1.
QByteArray pattern(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

// Works out the expected digest independently of the downloader, as lower-case hex, which is also
// the form Sha256() is compared in.
QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// One text serves several endings: a body that is too short or too long, an answer that comes too
// slowly, a silent server and a passed deadline. A test that expects it can't tell these apart by
// the message alone.
const QString kReset = QStringLiteral("The connection with the server was reset.");
const QString kInvalidLength = QStringLiteral("The server sent an answer with an invalid length.");

// Owner may read, write and execute; group and others may read and execute. The execute bits
// matter because a download has to carry them over to the file that replaces this one.
const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
// Finding these bytes in the destination after a download means that it was not replaced, so no
// served body may equal them.
const QByteArray kOldProgram = "old program";
const QByteArray kPath = "/patchwell/kalvet/Kalvet.exe";
} // namespace

// Lets HttpTestResponse be held in a QVariant, which the data columns and QFETCH need. The macro
// has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(HttpTestResponse)

class TestFileDownloader : public QObject {
    Q_OBJECT
    HttpTestServer *server = nullptr;
    // Deleting the QTemporaryDir also removes the folder and its contents, so files do not pass
    // from one row to the next.
    QTemporaryDir *dir = nullptr;
    QString dest;

    // Files in the destination's folder other than the destination: a leftover transfer file.
    QStringList strayFiles() const
    {
        // Hidden files are listed too, so a transfer file whose name starts with a dot would be
        // noticed. Subfolders are not searched.
        QStringList names = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("Kalvet"));
        return names;
    }

private slots:
    // Qt Test runs this before each data row as well as before each plain test, so routes and
    // recorded requests start empty each time.
    void init()
    {
        TestAnswerer::reset();
        server = new HttpTestServer;
        QVERIFY(server->listen());
        dir = new QTemporaryDir;
        dest = dir->filePath(QStringLiteral("Kalvet"));
        writeFile(dest, kOldProgram, kExecutable);
    }
    void cleanup()
    {
        delete server;
        delete dir;
    }

    void fileNameFromUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("file path") << "http://update.example/patchwell/kalvet/Kalvet.exe"
                                   << "Kalvet.exe";
        QTest::newRow("https") << "https://update.example/patchwell/kalvet/Kalvet.exe"
                               << "Kalvet.exe";
        QTest::newRow("trailing slash") << "http://update.example/patchwell/kalvet.d/"
                                        << "";
        // With no path, the last slash is the second one of "//", so the host itself comes back as
        // the name. Callers can't take a non-empty result as proof that the URL names a file.
        QTest::newRow("host only") << "http://update.example"
                                   << "update.example";
        // The query is not cut off, so the result can hold characters such as ? and = that come
        // from the URL.
        QTest::newRow("query text stays") << "http://h/get.php?file=x"
                                          << "get.php?file=x";
        QTest::newRow("exactly http://") << "http://"
                                         << "";
        QTest::newRow("exactly https://") << "https://"
                                          << "";
        QTest::newRow("dot dot") << "http://h/patchwell/.."
                                 << "";
        QTest::newRow("dot") << "http://h/patchwell/."
                             << "";
        QTest::newRow("upper-case scheme") << "HTTP://h/Kalvet.exe"
                                           << "";
        // The dot in the folder v1.2 does not count; only the part after the last slash is looked
        // at.
        QTest::newRow("last segment without dot") << "http://h/v1.2/readme"
                                                  << "";
        QTest::newRow("dot only at the end") << "http://h/readme."
                                             << "";
        QTest::newRow("other scheme") << "ftp://h/a.txt"
                                      << "";
        QTest::newRow("one character") << "h"
                                       << "";
    }
    void fileNameFromUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(FileNameFromURL(url), name);
    }

    // The folder form keeps its closing slash, so a file name can be appended directly. Without a
    // separator there is nothing to split, and the whole text comes back even when the folder was
    // asked for.
    void pathPart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("wantFile");
        QTest::addColumn<QString>("part");
        QTest::newRow("file") << "/opt/kalvet/Kalvet" << true << "Kalvet";
        QTest::newRow("folder") << "/opt/kalvet/Kalvet" << false << "/opt/kalvet/";
        QTest::newRow("no separator") << "Kalvet" << false << "Kalvet";
    }
    void pathPart()
    {
        QFETCH(QString, path);
        QFETCH(bool, wantFile);
        QFETCH(QString, part);
        QCOMPARE(FileDownloader::PathPart(path, wantFile, false), part);
    }

    void diskFreeBytes()
    {
        QVERIFY(FileDownloader::DiskFreeBytes(dir->path()) > 0);
        // A folder that does not exist gives exactly 0 and not a negative marker, so the result
        // alone can't tell a missing folder from a full volume.
        QCOMPARE(FileDownloader::DiskFreeBytes(dir->filePath(QStringLiteral("no/such/folder"))), 0.0);
    }

    // Each row pairs an answer with its outcome. The installed flag decides the expected return
    // value, completion count, file content and digest in download(), so a row needs no separate
    // values for them.
    void download_data()
    {
        QTest::addColumn<HttpTestResponse>("response");
        QTest::addColumn<bool>("installed"); // the served body replaced the destination
        QTest::addColumn<QString>("error");  // "URL" stands for the requested URL

        const QByteArray body = pattern(5000);
        HttpTestResponse ok;
        ok.body = body;
        QTest::newRow("200") << ok << true << "";

        HttpTestResponse partial = ok;
        partial.status = 206;
        partial.reason = "Partial Content";
        // The range covers the whole file, bytes 0 to 4999 of 5000, so this 206 carries the same
        // content as a 200 and is accepted.
        partial.headers = {{"Content-Range", "bytes 0-4999/5000"}};
        QTest::newRow("206") << partial << true << "";

        HttpTestResponse chunked = ok;
        chunked.chunked = true;
        // The length has to be left out here: a Content-Length beside chunked coding is refused,
        // as hostileAnswers shows.
        chunked.contentLength = HttpTestResponse::kNoLength;
        QTest::newRow("chunked without length") << chunked << true << "";

        HttpTestResponse oneByte = ok;
        // Very small reads in the middle of the body must neither be dropped nor be taken for its
        // end.
        oneByte.pieces = {1024, 1, 1};
        QTest::newRow("one-byte chunks inside the body") << oneByte << true << "";

        // The whole announced body is there; a server that then holds its connection open only
        // delays the end a little.
        HttpTestResponse heldOpen = ok;
        heldOpen.stallAfter = body.size();
        QTest::newRow("connection held open after the body") << heldOpen << true << "";

        HttpTestResponse sameLengthTwice = ok;
        // Repeating an equal length is harmless and accepted; two lengths that differ are refused
        // in hostileAnswers.
        sameLengthTwice.headers = {{"Content-Length", QByteArray::number(body.size())}};
        QTest::newRow("the same length twice") << sameLengthTwice << true << "";

        HttpTestResponse notFound;
        notFound.status = 404;
        notFound.reason = "Not Found";
        notFound.body = "gone";
        QTest::newRow("404") << notFound << false << "The file, \"URL\" was not found!";

        HttpTestResponse auth;
        auth.status = 401;
        auth.reason = "Unauthorized";
        QTest::newRow("401") << auth << false << "Authorization failed!";

        HttpTestResponse noContent;
        noContent.status = 204;
        noContent.reason = "No Content";
        QTest::newRow("204") << noContent << false << "Nothing to download!";

        HttpTestResponse zero = ok;
        // Status 200 with an announced length of 0 ends like a 204, so an empty file never
        // replaces the program.
        zero.body.clear();
        QTest::newRow("explicit length 0") << zero << false << "Nothing to download!";

        HttpTestResponse serverError;
        serverError.status = 500;
        serverError.reason = "Internal Server Error";
        serverError.body = "boom";
        QTest::newRow("500") << serverError << false
                             << "The server returned the following response:\r\rHTTP/1.1 500 Internal Server Error\r";

        // A 302 is reported like any other unexpected status. The single request checked in
        // download() shows that the Location target is not fetched.
        HttpTestResponse redirect;
        redirect.status = 302;
        redirect.reason = "Found";
        redirect.headers = {{"Location", "/elsewhere/Kalvet.exe"}};
        QTest::newRow("redirect not followed")
            << redirect << false << "The server returned the following response:\r\rHTTP/1.1 302 Found\r";

        HttpTestResponse shortBody = ok;
        // Announces 5001 bytes for a body of 5000. The missing byte turns the whole transfer into
        // a failure, and nothing is installed.
        shortBody.contentLength = body.size() + 1;
        QTest::newRow("body one byte short") << shortBody << false << "The connection with the server was reset.";

        HttpTestResponse huge = ok;
        // The number still fits in 64 bits, so this row exercises the size limit and not the
        // number parsing. No maximum is set in download(), so the 512 MB in the message is the
        // default.
        huge.contentLength = Q_INT64_C(900000000000000000);
        QTest::newRow("more than the largest file")
            << huge << false << "The file is too large to download: it is larger than 512 MB.";
    }
    void download()
    {
        QFETCH(HttpTestResponse, response);
        QFETCH(bool, installed);
        QFETCH(QString, error);
        server->route(kPath, response);
        const QString url = server->url(QString::fromLatin1(kPath));

        FileDownloader d;
        // Has to be switched on before the call, since the digest is built up as the body comes
        // in.
        d.setComputeSha256(true);
        Recorder r(d);
        const bool result = d.DownloadFile(url, dest);

        QCOMPARE(r.events, QStringList{QStringLiteral("Getting file information")});
        // The URL holds a port that is known only at run time, so the placeholder in the row is
        // filled in here.
        QCOMPARE(r.errors, error.isEmpty() ? QStringList() : QStringList{QString(error).replace("URL", url)});
        QCOMPARE(result, installed);
        QCOMPARE(r.completes, installed ? 1 : 0);
        QCOMPARE(readAll(dest), installed ? response.body : kOldProgram);
        // The digest was taken while the body arrived.
        QCOMPARE(d.Sha256(), installed ? sha256Hex(response.body) : QByteArray());
        // The new program keeps the execute bits of the one it replaced.
        QVERIFY(QFile::permissions(dest).testFlag(QFile::ExeOwner));
        QCOMPARE(strayFiles(), QStringList());

        const QList<HttpTestRequest> requests = server->requests();
        // One request for each download: no probing request beforehand, no retry and no followed
        // redirect.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        // An open range from byte 0 asks for the whole file, which is why both 200 and 206 count
        // as success.
        QCOMPARE(requests[0].header("Range"), QByteArray("bytes=0-"));
        // Asking for no content coding keeps the announced length, the progress and the digest in
        // terms of the file's own bytes.
        QCOMPARE(requests[0].header("Accept-Encoding"), QByteArray("identity"));
    }

    // Answers as a server may really write them, byte for byte.
    void rawAnswers_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("installed"); // empty: nothing installed
        QTest::addColumn<QString>("error");
        // The 100 answer has a header but is not the result; the downloader has to go on to the
        // 200 behind it.
        QTest::newRow("interim answer first")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")
            << QByteArray("hello") << "";
        // The size lines give 5 and 3 bytes, so the body is "hello" plus " !!", 8 bytes. The text
        // after the semicolon and the X-Check trailer must not end up in the file.
        QTest::newRow("chunk extension and trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=x\r\nhello\r\n3\r\n !!\r\n"
                          "0\r\nX-Check: 1\r\n\r\n")
            << QByteArray("hello !!") << "";
        // The chunk promises 5 bytes and only 3 arrive. Without the closing zero chunk, a closed
        // connection counts as a break and not as the end of the body.
        QTest::newRow("chunked body cut off")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel") << QByteArray()
            << "The connection with the server was reset.";
        // With neither a length nor chunked coding, the closing of the connection is the only end
        // mark, so here it means success.
        QTest::newRow("HTTP/1.0 without length")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\nto the end") << QByteArray("to the end") << "";
        QTest::newRow("not an HTTP answer")
            << QByteArray("SSH-2.0-OpenSSH_9.2\r\n") << QByteArray() << "Cannot establish connection.";
        // The blank line that ends a header is missing, so there is no complete answer and the
        // error is the one for a failed connection. A header that comes too slowly is reported as
        // a reset instead.
        QTest::newRow("header never ends")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n") << QByteArray() << "Cannot establish connection.";
    }
    void rawAnswers()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, installed);
        QFETCH(QString, error);
        HttpTestResponse response;
        response.raw = raw;
        server->route(kPath, response);
        FileDownloader d;
        Recorder r(d);
        // An empty expected body means failure, so this table can't describe a download that
        // installs an empty file.
        QCOMPARE(d.DownloadFile(server->url(QString::fromLatin1(kPath)), dest), !installed.isEmpty());
        QCOMPARE(r.errors, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(readAll(dest), installed.isEmpty() ? kOldProgram : installed);
        QCOMPARE(strayFiles(), QStringList());
    }

    // Answers of a hostile or broken server: each ends with its error, before anything reaches
    // the destination, and leaves no transfer file.
    void hostileAnswers_data()
    {
        QTest::addColumn<HttpTestResponse>("response");
        QTest::addColumn<QString>("error");
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray body = pattern(5027);
        const auto raw = [](const QByteArray &bytes) {
            HttpTestResponse r;
            r.raw = bytes;
            return r;
        };
        // The true length, 5027, stands last here and first in the list row below. Taking simply
        // the first or the last value would therefore let one of the two rows through.
        QTest::newRow("two different lengths")
            << raw(ok + "Content-Length: 10\r\nContent-Length: 5027\r\n\r\n" + body) << kInvalidLength;
        QTest::newRow("a list of different lengths")
            << raw(ok + "Content-Length: 5027, 10\r\n\r\n" + body) << kInvalidLength;
        QTest::newRow("negative length") << raw(ok + "Content-Length: -5\r\n\r\n" + body) << kInvalidLength;
        QTest::newRow("length not a number") << raw(ok + "Content-Length: abc\r\n\r\n" + body) << kInvalidLength;
        // The length agrees with the decoded body of 5 bytes, so the refusal comes from the
        // combination itself and not from a mismatch.
        QTest::newRow("length beside chunked coding")
            << raw(ok + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
            << kInvalidLength;
        // Surplus bytes make the download fail; the body is not cut to the announced 10 bytes and
        // installed.
        QTest::newRow("body longer than announced") << raw(ok + "Content-Length: 10\r\n\r\n" + body) << kReset;
        const QString tooLarge = QStringLiteral("The file is too large to download: it is larger than 1 MB.");
        QTest::newRow("50 GiB announced") << raw(ok + "Content-Length: 53687091200\r\n\r\n" + body) << tooLarge;
        // The value does not fit in 64 bits. It must be reported as too large, neither wrapped to
        // a small number nor called invalid.
        QTest::newRow("length past any count")
            << raw(ok + "Content-Length: 99999999999999999999999999\r\n\r\n" + body) << tooLarge;

        // There is no announced length to refuse up front, so the limit has to be applied to the
        // bytes counted while they arrive.
        HttpTestResponse endless;
        endless.body = pattern(64 * 1024);
        endless.contentLength = HttpTestResponse::kNoLength;
        endless.endless = true;
        QTest::newRow("endless body without length") << endless << tooLarge;

        HttpTestResponse headerTrickle;
        headerTrickle.body = body;
        headerTrickle.trickleMs = 100;
        QTest::newRow("header trickled") << headerTrickle << kReset;

        // 200 single bytes with pauses of 100 ms come to about 10 bytes a second. Data keeps
        // arriving, so a limit on silence alone would not end this; the minimum rate does.
        HttpTestResponse bodyTrickle;
        bodyTrickle.body = body;
        bodyTrickle.pieces = QList<qint64>(200, 1);
        bodyTrickle.pauseMs = 100;
        QTest::newRow("body trickled") << bodyTrickle << kReset;

        QByteArray bigHeader = ok;
        // Each filler line is 112 bytes long, so it takes 9363 of them to pass 1 MiB. The header
        // is well formed and does end, which leaves its size as the only reason for refusal.
        while (bigHeader.size() < 1024 * 1024)
            bigHeader += "X-Filler: " + QByteArray(100, 'f') + "\r\n";
        QTest::newRow("header of 1 MB") << raw(bigHeader + "Content-Length: 5\r\n\r\nhello")
                                        << "Cannot establish connection.";

        const QByteArray htmlStatus = "HTTP/1.1 500 <h1 style=\"color:green\">Moved</h1><a "
                                      "href=\"http://elsewhere.example/\">get it here</a>\r\n";
        // The status line goes into the error word for word, markup included, so the message is to
        // be treated as plain text. chopped(1) drops only the line feed, because the reported text
        // ends with the carriage return.
        QTest::newRow("HTML in the status line")
            << raw(htmlStatus + "Content-Length: 0\r\n\r\n")
            << "The server returned the following response:\r\r" + QString::fromLatin1(htmlStatus.chopped(1));
    }
    void hostileAnswers()
    {
        QFETCH(HttpTestResponse, response);
        QFETCH(QString, error);
        server->route(kPath, response);
        FileDownloader d;
        // Small limits keep the rows quick, and they give the 1 MB named in the expected text.
        // They are set before DownloadFile starts.
        d.setMaximumSize(1024 * 1024);
        d.setHeaderTimeout(1000);
        d.setMinimumRate(1000, 1);
        Recorder r(d);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!d.DownloadFile(server->url(QString::fromLatin1(kPath)), dest));
        // The right error is not enough: a slow answer must also be cut off early. The trickled
        // body alone would need about 20 seconds to arrive in full.
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(r.errors, QStringList{error});
        QCOMPARE(r.completes, 0);
        QCOMPARE(readAll(dest), kOldProgram);
        QVERIFY(QFile::permissions(dest).testFlag(QFile::ExeOwner));
        QCOMPARE(strayFiles(), QStringList());
    }

    // A caller's deadline ends a download that is still going.
    void deadlineEndsTheDownload()
    {
        HttpTestResponse stalling;
        stalling.body = pattern(10000);
        // The server goes quiet after 3000 of 10000 bytes. No transfer timeout is set here, so the
        // test relies on the deadline of 500 ms.
        stalling.stallAfter = 3000;
        server->route(kPath, stalling);
        FileDownloader d;
        d.setDeadline(500);
        Recorder r(d);
        QVERIFY(!d.DownloadFile(server->url(QString::fromLatin1(kPath)), dest));
        QCOMPARE(r.errors, QStringList{kReset});
        QCOMPARE(readAll(dest), kOldProgram);
        QCOMPARE(strayFiles(), QStringList());
    }

    // A transfer file planted as a link to another file is never written through.
    void plantedLinkIsNotFollowed()
    {
        const QString victim = dir->filePath(QStringLiteral("victim.txt"));
        writeFile(victim, "precious", QFile::ReadOwner | QFile::WriteOwner);
        // The link has the name that a transfer file would have beside the destination, so opening
        // that name without care would write into the victim.
        QVERIFY(QFile::link(victim, dest + QStringLiteral(".part")));
        HttpTestResponse ok;
        ok.body = pattern(3000);
        server->route(kPath, ok);
        FileDownloader d;
        QVERIFY(d.DownloadFile(server->url(QString::fromLatin1(kPath)), dest));
        QCOMPARE(readAll(victim), QByteArray("precious"));
        // The downloader copies the old program's execute bits to the new file; had it gone
        // through the link, the victim would have gained them.
        QVERIFY(!QFile::permissions(victim).testFlag(QFile::ExeOwner));
        QVERIFY(!QFileInfo(dest).isSymLink());
        QCOMPARE(readAll(dest), ok.body);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to show
        // that the name itself is gone.
        QVERIFY(!QFileInfo::exists(dest + QStringLiteral(".part"))
                && !QFileInfo(dest + QStringLiteral(".part")).isSymLink());
    }

    // Credentials go out once, and only when the server asks for them.
    void credentialsOfferedWhenChallenged()
    {
        HttpTestResponse auth;
        auth.status = 401;
        auth.reason = "Unauthorized";
        auth.headers = {{"WWW-Authenticate", "Basic realm=\"updates\""}};
        server->route(kPath, auth);
        FileDownloader d;
        Recorder r(d);
        QVERIFY(!d.DownloadFile(server->url(QString::fromLatin1(kPath)), dest, QStringLiteral("alice"),
                                QStringLiteral("s3cret")));
        QCOMPARE(r.errors, QStringList{QStringLiteral("Authorization failed!")});
        const QList<HttpTestRequest> requests = server->requests();
        // The first request goes without credentials and the second answers the challenge. A
        // second 401 ends the download instead of starting another round.
        QCOMPARE(requests.size(), 2);
        QVERIFY(!requests[0].hasHeader("Authorization"));
        QCOMPARE(requests[1].header("Authorization"), "Basic " + QByteArray("alice:s3cret").toBase64());
        QCOMPARE(readAll(dest), kOldProgram);
    }

    void newDestinationIsCreated()
    {
        HttpTestResponse ok;
        ok.body = pattern(3000);
        server->route(kPath, ok);
        // The folder sub does not exist yet and has to be made by the download. There is also no
        // old file here whose permissions could be copied.
        const QString fresh = dir->filePath(QStringLiteral("sub/Kalvet"));
        FileDownloader d;
        QVERIFY(d.DownloadFile(server->url(QString::fromLatin1(kPath)), fresh));
        QCOMPARE(readAll(fresh), ok.body);
    }

    void closedPort()
    {
        FileDownloader d;
        Recorder r(d);
        const QString url =
            QStringLiteral("http://127.0.0.1:%1/patchwell/kalvet/Kalvet.exe").arg(HttpTestServer::unusedPort());
        QVERIFY(!d.DownloadFile(url, dest));
        QCOMPARE(r.errors, QStringList{QStringLiteral("Cannot establish connection.")});
        QCOMPARE(r.completes, 0);
        QCOMPARE(readAll(dest), kOldProgram);
    }

    void malformedUrl()
    {
        FileDownloader d;
        Recorder r(d);
        // The scheme is refused with an error of its own, distinct from that of an unreachable
        // server.
        QVERIFY(!d.DownloadFile(QStringLiteral("gopher://h/Kalvet.exe"), dest));
        QCOMPARE(r.errors, QStringList{QStringLiteral("Error: URL is malformed occurred.")});
        QCOMPARE(r.completes, 0);
    }

    void progressTexts()
    {
        HttpTestResponse r2500;
        r2500.body = pattern(2500);
        r2500.pieces = {1024, 1024};
        server->route(kPath, r2500);
        FileDownloader d;
        Recorder r(d);
        // Percentages are rounded, not cut: 1024 of 2500 is 40.96, giving 41, and 2048 is 81.92,
        // giving 82. The last 452 bytes bring it to 100.
        QVERIFY(d.DownloadFile(server->url(QString::fromLatin1(kPath)), dest));
        // The empty chunk that ends the body is reported too.
        QCOMPARE(r.progress, (QStringList{"41", "82", "100", "100"}));
    }

    void cancelFromProgressHandler()
    {
        HttpTestResponse big;
        big.body = pattern(200000);
        big.pieces = {4096};
        server->route(kPath, big);
        FileDownloader d;
        Recorder r(d);
        // Slots run in the order they were connected, so the Recorder notes the progress before
        // this one cancels. A single entry then proves that no progress follows Cancel().
        connect(&d, &FileDownloader::DownloadProgress, &d, [&d](const QString &) { d.Cancel(); });
        QVERIFY(!d.DownloadFile(server->url(QString::fromLatin1(kPath)), dest));
        QCOMPARE(r.progress.size(), 1);
        QCOMPARE(r.completes, 0);
        // Cancelling is not an error: the call returns false without any message, and
        // CancelRequested() tells the caller why.
        QCOMPARE(r.errors, QStringList());
        QVERIFY(d.CancelRequested());
        QCOMPARE(readAll(dest), kOldProgram);
        QCOMPARE(strayFiles(), QStringList());
    }

    void cancelWhileWaitingForTheAnswer()
    {
        QTcpServer silent; // accepts the connection and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        FileDownloader d;
        Recorder r(d);
        // The timer can fire only because DownloadFile keeps handling events while it waits. With
        // no body there is no progress signal to cancel from, so this covers the wait before the
        // answer.
        QTimer::singleShot(100, &d, [&d] { d.Cancel(); });
        QVERIFY(!d.DownloadFile(QStringLiteral("http://127.0.0.1:%1/Kalvet.exe").arg(silent.serverPort()), dest));
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.completes, 0);
    }

    void timeOutEndsAsReset_data()
    {
        QTest::addColumn<bool>("insideBody");
        QTest::newRow("waiting for the answer") << false;
        QTest::newRow("inside the body") << true;
    }
    void timeOutEndsAsReset()
    {
        QFETCH(bool, insideBody);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        HttpTestResponse stalling;
        stalling.body = pattern(10000);
        stalling.stallAfter = 3000;
        server->route(kPath, stalling);
        const QString url = insideBody ? server->url(QString::fromLatin1(kPath))
                                       : QStringLiteral("http://127.0.0.1:%1/Kalvet.exe").arg(silent.serverPort());
        FileDownloader d;
        // This limit applies both before the first byte of the answer and in the middle of the
        // body, and the two cases end with the same message.
        d.setTransferTimeout(300);
        Recorder r(d);
        QVERIFY(!d.DownloadFile(url, dest));
        QCOMPARE(r.errors, QStringList{QStringLiteral("The connection with the server was reset.")});
        QCOMPARE(r.completes, 0);
        QCOMPARE(readAll(dest), kOldProgram);
        QCOMPARE(strayFiles(), QStringList());
    }

    void secondDownloadWhileOneRunsIsRefused()
    {
        HttpTestResponse ok;
        ok.body = pattern(5000);
        server->route(kPath, ok);
        FileDownloader d;
        Recorder r(d);
        QList<bool> nested;
        connect(&d, &FileDownloader::DownloadProgress, &d, [&](const QString &) {
            // The slot runs inside the outer DownloadFile call, so this is a true re-entry. The
            // check limits it to one attempt, and the nested call has to return false without
            // disturbing the outer transfer.
            if (nested.isEmpty())
                nested << d.DownloadFile(server->url(QString::fromLatin1(kPath)), dir->filePath("other"));
        });
        QVERIFY(d.DownloadFile(server->url(QString::fromLatin1(kPath)), dest));
        QCOMPARE(nested, QList<bool>{false});
        QCOMPARE(r.completes, 1);
        QCOMPARE(readAll(dest), ok.body);
        QVERIFY(!QFile::exists(dir->filePath("other")));
    }

    // A length the volume has no room for is refused before a byte is read. Only a volume with
    // less free space than the largest file can show it.
    void moreThanTheFreeSpace()
    {
        FileDownloader d;
        // The maximum is raised above the announced 2147483000 bytes, or the size limit would
        // answer before the free space is looked at.
        d.setMaximumSize(Q_INT64_C(2147483647));
        const double free = FileDownloader::DiskFreeBytes(dir->path());
        if (free >= 2147483000.0)
            QSKIP("the test folder's volume has more free space than the largest file");
        HttpTestResponse noRoom;
        noRoom.body = pattern(100);
        noRoom.contentLength = 2147483000;
        server->route(kPath, noRoom);
        Recorder r(d);
        QVERIFY(!d.DownloadFile(server->url(QString::fromLatin1(kPath)), dest));
        QCOMPARE(r.errors, QStringList{QStringLiteral("There is not enough free space on disk for this file.")});
        QCOMPARE(readAll(dest), kOldProgram);
    }

    void unwritableFolderTakesTheFilePath()
    {
        HttpTestResponse ok;
        ok.body = pattern(100);
        server->route(kPath, ok);
        FileDownloader d;
        Recorder r(d);
        // Only one folder level is made.
        QVERIFY(!d.DownloadFile(server->url(QString::fromLatin1(kPath)), dir->filePath("a/b/Kalvet")));
        QCOMPARE(r.errors, QStringList{QStringLiteral("Cannot write file to disk.\r\rError 76: Path not found")});
        QCOMPARE(r.completes, 0);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated code has to be included
// after it. That include follows the file's name and changes with it.
KALVET_TEST_MAIN(TestFileDownloader)
#include "tst_filedownloader.moc"
