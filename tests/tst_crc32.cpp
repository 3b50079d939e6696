/*
 * Compares the project's CRC-32 code with zlib's, both for bytes in memory and for files written
 * to a temporary directory. Seeded random data feeds the two implementations, and known inputs pin
 * down the hex form and the results for empty and unreadable files. The tables are set up once,
 * before any test runs.
 */
#include "core/basImage.h"
#include "support/filebytes.h"
#include "support/testmain.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <zlib.h>

class TestCrc32 : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A fixed seed yields the same bytes on every run, so a failure can be reproduced.
    static QByteArray randomBytes(qsizetype size, quint32 seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator rng(seed);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(rng.generate() & 0xFF);
        return bytes;
    }

    static quint32 zlibCrc(const QByteArray &bytes)
    {
        return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(bytes.constData()), size_t(bytes.size())));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InitializeCRC32();
        // The repeated call checks that initialising twice does no harm to the checksums that
        // follow.
        InitializeCRC32();
    }

    void storedForm_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("hexId");
        QTest::newRow("check value") << QByteArray("123456789") << "CBF43926";
        // These four bytes have the checksum 0x0000ABCD, whose leading zeros vanish in the hex
        // form.
        QTest::newRow("leading zeros dropped") << QByteArray::fromHex("cc47e13c") << "ABCD";
        QTest::newRow("empty file") << QByteArray() << "0";
        QTest::newRow("one zero byte") << QByteArray(1, '\0') << "D202EF8D";
    }
    void storedForm()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, hexId);
        const QString path = writtenFile(m_dir.filePath(QStringLiteral("f.bin")), content);
        const QVariant crc = CalculateFileCRC(path);
        QCOMPARE(CRCToHexID(crc), hexId);
        if (content.isEmpty())
            QVERIFY(!crc.isValid());
        else
            QCOMPARE(quint32(crc.toInt()), zlibCrc(content));
    }

    // Failure is reported as the text "00000000", not as an error, and its hex form "0" equals
    // that of an empty file. A directory counts as unreadable too.
    void unreadableFileGivesFailureText()
    {
        const QVariant crc = CalculateFileCRC(m_dir.filePath(QStringLiteral("missing.bin")));
        QCOMPARE(crc.toString(), QStringLiteral("00000000"));
        QCOMPARE(CRCToHexID(crc), QStringLiteral("0"));
        QCOMPARE(CalculateFileCRC(m_dir.path()).toString(), QStringLiteral("00000000"));
    }

    // Every length and alignment goes through the same register as zlib's, across the kernel's block
    // boundaries and the file reader's chunk boundaries.
    void matchesZlib_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("offset");
        for (int size : {1, 15, 16, 17, 63, 64, 65, 127, 128, 129, 1000, 4096 + 7})
            for (int offset : {0, 1, 7})
                QTest::addRow("%d at +%d", size, offset) << size << offset;
    }
    void matchesZlib()
    {
        QFETCH(int, size);
        QFETCH(int, offset);
        const QByteArray all = randomBytes(size + offset, quint32(size * 31 + offset));
        const QByteArray part = all.mid(offset);
        QCOMPARE(quint32(CalculateBytes(part)), zlibCrc(part));
        CRC32 crc;
        // Passing a pointer into the larger buffer varies the start alignment, which the separate
        // copy in part may not do.
        crc.AddBytesToCRC(all.constData() + offset, size);
        QCOMPARE(quint32(crc.value()), zlibCrc(part));
    }

    void largeFileInChunks()
    {
        // The extra 17 bytes leave a short tail after the last full block.
        const QByteArray bytes = randomBytes(3 * 1024 * 1024 + 17, 7);
        const QString path = writtenFile(m_dir.filePath(QStringLiteral("large.bin")), bytes);
        QCOMPARE(quint32(CalculateFileCRC(path).toInt()), zlibCrc(bytes));
    }

    // Each checksum has its own register: two running at once do not disturb each other, and adding in
    // pieces gives the checksum of the whole.
    void independentRunningChecksums()
    {
        const QByteArray a = randomBytes(5000, 1), b = randomBytes(7000, 2);
        CRC32 first, second;
        for (int pos = 0; pos < 7000; pos += 333) {
            // Once all 5000 bytes are in, the length would turn negative: at pos 5328 it is -328.
            // The last piece, at 4995, has 5 bytes.
            if (pos < a.size())
                first.AddBytesToCRC(a.constData() + pos, qMin<qint64>(333, a.size() - pos));
            second.AddBytesToCRC(b.constData() + pos, qMin<qint64>(333, b.size() - pos));
        }
        QCOMPARE(quint32(first.value()), zlibCrc(a));
        QCOMPARE(quint32(second.value()), zlibCrc(b));
        first.Clear();
        // After Clear the register starts afresh, and AddBytesToCRC returns the running checksum
        // as a signed value.
        QCOMPARE(first.AddBytesToCRC("123456789", 9), qint32(0xCBF43926u));
    }
};

KALVET_TEST_MAIN(TestCrc32)
#include "tst_crc32.moc"
