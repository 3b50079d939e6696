// The road a user walks from the main window: add items in a category through the properties
// editor, see them listed and selected, edit one, and find the catalogue as the user left it.
#include "core/Globals.h"
#include "controls/CategoryTree.h"
#include "mainwindow/frmMain.h"
#include "support/filebytes.h"
#include "support/mainparts.h"
#include "dialogs/frmProperties.h"
#include "support/editorparts.h"
#include "platform/db.h"
#include "platform/listview.h"
#include "support/browsefixture.h"
#include "support/testmain.h"
#include "support/treeandlist.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QComboBox>
#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {
// Reads one field of one Documents row straight from the database, so the checks don't depend on
// what the windows display. The column name is pasted into the SQL because an identifier can't be
// bound as a parameter, so pass a literal; the ID is bound. An ID without a row gives a default
// Value.
db::Value column(const QString &id, const char *name)
{
    std::unique_ptr<db::Recordset> rs = g.oConnection->query(
        QStringLiteral("SELECT [%1] FROM [Documents] WHERE [ID]=?;").arg(QString::fromLatin1(name)), {id});
    return rs->isEOF() ? db::Value() : rs->field(0);
}
} // namespace

// Each data row builds its own BrowseFixture and main window, so rows share nothing but the
// settings folder in m_config, which is deleted along with the test object.
class TestAddEditItems : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase()
    {
        // Qt Test runs initTestCase before any test function, so the variable is in place before a
        // window can ask for its settings, and the user's own configuration stays untouched.
        qputenv("XDG_CONFIG_HOME", QDir(m_config.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    }

    // "type" is used directly as the index into cboType, so these numbers depend on the order of
    // its entries.
    void addThenEditInAUserCategory_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file"); // extension of the attached file, "" = none
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("fileStored"); // copied into the database (not only referenced)
        QTest::newRow("technical document with a PDF and a picture") << 1 << "pdf" << true << true;
        QTest::newRow("video, referenced") << 3 << "avi" << false << false;
        QTest::newRow("web link") << 4 << "" << false << false;
        QTest::newRow("book without a file") << 0 << "" << true << false;
    }
    void addThenEditInAUserCategory()
    {
        QFETCH(int, type);
        QFETCH(QString, file);
        QFETCH(bool, picture);
        QFETCH(bool, fileStored);
        BrowseFixture fx;
        QVERIFY(fx.isValid());
        frmMain w;
        TestAnswerer::reset();

        QString parentKey = QStringLiteral("ROOT"), key;
        QVERIFY(w.AddCategory(parentKey, true, key));
        tvwMain(w)->setCurrentItem(CategoryTree::FindNode(tvwMain(w), key));
        w.LoadCategoryItems(key, QString());

        // The pattern repeats every 253 bytes and takes in zero bytes, so content cut off at a
        // zero or shifted by a power-of-two block would no longer compare equal.
        QByteArray fileBytes;
        for (int i = 0; i < 70000; ++i)
            fileBytes.append(char(i * 31 % 253));
        const QString title = type == 4 ? QStringLiteral("https://www.nmra.org/") : QStringLiteral("Layout Wiring");

        QString id;
        {
            frmProperties p(&w);
            cboType(p)->setCurrentIndex(type);
            // The blanks around the title are deliberate: the comparison with the bare title
            // further down holds only if saving trims them.
            txtName(p)->setText(QStringLiteral("  ") + title + QStringLiteral(" "));
            if (!file.isEmpty()) {
                const QString source = QDir(fx.folder()).filePath(QStringLiteral("source.") + file);
                QVERIFY(writeAll(source, fileBytes));
                // The answer has to be waiting before the click, since the file question is asked
                // while the click is being handled.
                TestAnswerer::queueFileAnswer(source);
                lblAttachment(p)->click();
            }
            if (picture) {
                QImage image(64, 48, QImage::Format_RGB32);
                image.fill(Qt::darkGreen);
                // QImage::save picks the format from the suffix, so this writes a BMP.
                const QString png = QDir(fx.folder()).filePath(QStringLiteral("cover.bmp"));
                QVERIFY(image.save(png));
                TestAnswerer::queueFileAnswer(png);
                lblImageBrowse(p)->click();
            }
            cmdOK(p)->click();
            QVERIFY2(!g.bCancelled, "the save did not go through");
        }
        QCOMPARE(fx.itemCount(), 1);
        // The new ID isn't handed back by the dialog; the test learns it from the list, which must
        // have selected exactly the added item.
        const QStringList selected = selectedIds(w);
        QCOMPARE(selected.size(), 1);
        id = selected.first();
        QCOMPARE(fx.titleOf(id), title);
        QCOMPARE(fx.categoryOf(id), key);
        // Both sides are bools: for a row with fileStored false this demands that FileData differs
        // from the pattern, which an empty field satisfies.
        QCOMPARE(column(id, "FileData").toBytes() == fileBytes, fileStored);
        if (!file.isEmpty() && !fileStored)
            QVERIFY(column(id, "FileLocation").toString().endsWith(QStringLiteral("source.") + file));
        QCOMPARE(!column(id, "IconData").toBytes().isEmpty(), picture);

        // Edit: a new title; the stored file, picture, category and ID stay.
        {
            // A second dialog, made after the first was destroyed, so everything it saves must
            // come from LoadItem and not from leftover fields.
            frmProperties p(&w);
            p.LoadItem(id);
            txtName(p)->setText(title + QStringLiteral(" (2nd ed.)"));
            cmdOK(p)->click();
            QVERIFY(!g.bCancelled);
        }
        QCOMPARE(fx.itemCount(), 1);
        QCOMPARE(fx.titleOf(id), title + QStringLiteral(" (2nd ed.)"));
        QCOMPARE(fx.categoryOf(id), key);
        QCOMPARE(column(id, "FileData").toBytes() == fileBytes, fileStored);
        QCOMPARE(!column(id, "IconData").toBytes().isEmpty(), picture);
        QCOMPARE(selectedIds(w), QStringList{id});
        // The message may be built even when the check passes, and first() on an empty list is not
        // allowed, hence the second isEmpty().
        QVERIFY2(TestAnswerer::boxes().isEmpty(),
                 qPrintable(TestAnswerer::boxes().isEmpty() ? QString() : TestAnswerer::boxes().first().prompt));
    }
};

KALVET_TEST_MAIN(TestAddEditItems)
#include "tst_addedititems.moc"
