#include "core/basDatabase.h"
#include "platform/db.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <unistd.h>
#include <zlib.h>

// A save killed inside its write leaves a sound catalogue without the item; one left alone stores it whole.
class TestItemCrash : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_template, m_file;
    qint64 m_size = 0;
    quint32 m_crc = 0;

    enum Outcome { Absent, Complete };

    // Checks the catalogue after the child ended; fails the test unless it is sound.
    Outcome verify(const QString &catalogue, const QString &id)
    {
        auto c = db::Connection::open(catalogue);
        const QString integrity = c->scalar(QStringLiteral("PRAGMA integrity_check;")).toString();
        if (integrity != QLatin1String("ok"))
            qFatal("integrity_check: %s", qPrintable(integrity));
        auto rs = c->query(QStringLiteral("SELECT rowid,[Size],[HEXID],length([FileData]) AS n FROM [Documents] "
                                          "WHERE [ID]=?;"),
                           {id});
        if (rs->recordCount() == 0)
            return Absent;
        if (rs->recordCount() != 1)
            qFatal("%d rows for one save", rs->recordCount());
        rs->moveFirst();
        const QString hex = QString::number(m_crc, 16).toUpper();
        if (rs->field(QStringLiteral("Size")).toString() != QString::number(m_size)
            || rs->field(QStringLiteral("HEXID")).toString() != hex
            || rs->field(QStringLiteral("n")).toInt64() != m_size)
            qFatal("incomplete row: size %s, HEXID %s, stored %lld",
                   qPrintable(rs->field(QStringLiteral("Size")).toString()),
                   qPrintable(rs->field(QStringLiteral("HEXID")).toString()), rs->field(QStringLiteral("n")).toInt64());
        QFile sink(QStringLiteral("/dev/null"));
        sink.open(QIODevice::WriteOnly);
        uLong crc = crc32_z(0, nullptr, 0);
        c->readBlobTo(
            sink, QStringLiteral("Documents"), QStringLiteral("FileData"), rs->field(QStringLiteral("rowid")).toInt64(),
            [&crc](const char *data, int n) { crc = crc32_z(crc, reinterpret_cast<const Bytef *>(data), size_t(n)); });
        if (quint32(crc) != m_crc)
            qFatal("stored bytes do not match their checksum");
        return Complete;
    }

    QString freshCatalogue(int i)
    {
        const QString path = m_dir.filePath(QStringLiteral("run%1.mdb").arg(i));
        QFile::remove(path);
        if (!QFile::copy(m_template, path))
            qFatal("cannot copy the catalogue");
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_template = m_dir.filePath(QStringLiteral("template.mdb"));
        QVERIFY(CreateDatabase(m_template, false));
        m_size = qint64(32) << 20;
        QByteArray bytes(m_size, Qt::Uninitialized);
        QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(bytes.data()), m_size / 4);
        m_crc = quint32(crc32_z(0, reinterpret_cast<const Bytef *>(bytes.constData()), size_t(m_size)));
        m_file = m_dir.filePath(QStringLiteral("large.pdf"));
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), m_size);
    }

    // Waits for a line of the child's output; false when the child ended first.
    static bool waitForLine(QProcess &child, QByteArray &out, const QByteArray &line, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!out.contains(line + '\n')) {
            if (child.state() == QProcess::NotRunning || timer.elapsed() > ms)
                return false;
            child.waitForReadyRead(5);
            out += child.readAllStandardOutput();
        }
        return true;
    }

    // A save left alone completes; a save killed at any point inside its write into the catalogue
    // leaves the catalogue sound and without the item. The child stops inside the write by itself
    // (after a chosen number of bytes) and waits there to be killed, so every kill lands inside.
    void killedInsideTheWrite()
    {
        QProcess child;
        child.start(QStringLiteral(KALVET_CHILD_SAVEITEM), {freshCatalogue(0), m_file, QStringLiteral("<ID>whole")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(out.contains("saved\n"));
        QCOMPARE(verify(m_dir.filePath(QStringLiteral("run0.mdb")), QStringLiteral("<ID>whole")), Complete);

        constexpr int kKills = 20;
        QRandomGenerator rng(QRandomGenerator::global()->generate());
        for (int i = 1; i <= kKills; ++i) {
            // The first and the last chunk, then points anywhere in between.
            const qint64 stopAfter = i == 1 ? 1 : i == 2 ? m_size : qint64(rng.bounded(quint32(m_size))) + 1;
            const QString catalogue = freshCatalogue(i);
            const QString id = QStringLiteral("<ID>run%1").arg(i);
            QProcess p;
            p.start(QStringLiteral(KALVET_CHILD_SAVEITEM), {catalogue, m_file, id, QString::number(stopAfter)});
            QByteArray said;
            QVERIFY2(waitForLine(p, said, "writing", 120000), said.constData());
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
            QVERIFY2(verify(catalogue, id) == Absent,
                     qPrintable(QStringLiteral("killed after %1 bytes, the item is stored").arg(stopAfter)));
            QFile::remove(catalogue);
        }
    }
};

KALVET_TEST_MAIN(TestItemCrash)
#include "tst_itemcrash.moc"
