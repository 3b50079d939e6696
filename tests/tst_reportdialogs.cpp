/*
 * Drives the delete confirmation and the report scope dialog through their child widgets and
 * checks the results they leave behind. The dialogs report in two ways: the shared g.bCancelled
 * flag, which is already true once a dialog is constructed and turns false when it is accepted,
 * and getters such as deleteItems() and scope(). Most tests build a dialog, set check boxes or
 * rows, click a button and then read both. Because g and the TestAnswerer queue outlive a single
 * test, they are reset before each one.
 */
#include "support/testmain.h"

#include "core/Globals.h"
#include "dialogs/frmDelete.h"
#include "dialogs/frmReports.h"
#include "platform/msgbox.h"
#include "support/dialogparts.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// The report scope dialog's controls.
QListWidget *lstCategories(const frmReports &dialog) { return child<QListWidget>(dialog, "lstCategories"); }
QCheckBox *chkAll(const frmReports &dialog) { return child<QCheckBox>(dialog, "chkAll"); }
QPushButton *cmdOK(const frmReports &dialog) { return child<QPushButton>(dialog, "cmdOK"); }
QPushButton *cmdCancel(const frmReports &dialog) { return child<QPushButton>(dialog, "cmdCancel"); }

// All Items > (Uncategorized, Trains > Steam, Other, a second "Trains"), in the tree's order, with
// the node of key `selected` selected ("" for none).
QList<ReportCategory> categories(const QString &selected = QString())
{
    // Six nodes give five list rows, since ROOT is represented by the All check box. Row numbers
    // in the tests are therefore one less than positions here: K1 is row 1 and K3 is row 3.
    QList<ReportCategory> nodes{{"ROOT", "All Items"}, {"NOCATEGORY", "Uncategorized"},
                                {"K1", "Trains"},      {"K2", "Steam"},
                                {"K3", "Other"},       {"K4", "Trains"}};
    // The loop needs a reference, as a copy would lose the flag. The keys are unique, so at most
    // one node ends up selected.
    for (ReportCategory &node : nodes)
        node.selected = node.key == selected;
    return nodes;
}

// Returns the texts of the checked rows from top to bottom. The two "Trains" rows look the same
// here, so a test that must tell them apart has to compare the keys from scope() instead.
QStringList checkedRows(const frmReports &dialog)
{
    QStringList rows;
    for (int i = 0; i < lstCategories(dialog)->count(); ++i)
        if (lstCategories(dialog)->item(i)->checkState() == Qt::Checked)
            rows << lstCategories(dialog)->item(i)->text();
    return rows;
}

} // namespace

class TestReportDialogs : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before every data row. Starting the
    // flag at false is what lets a later check for true show that the constructor set it.
    void init()
    {
        TestAnswerer::reset();
        g.settings = Settings();
        g.bCancelled = false;
    }

    // ---- Delete confirmation ----

    void deleteOutcome_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("checkBoxHidden");
        QTest::addColumn<bool>("checkTo");
        QTest::addColumn<bool>("pressYes");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("settingAfter");
        // Here the box starts cleared, is checked and confirmed with Yes, so deleteItems() goes
        // from false to true. The "no" rows make the same kind of change, but the starting setting
        // must come back.
        QTest::newRow("yes stores a checked box") << false << false << true << true << false << true;
        QTest::newRow("yes stores a cleared box") << true << false << false << true << false << false;
        QTest::newRow("no leaves the setting") << false << false << true << false << true << false;
        QTest::newRow("no leaves a set setting") << true << false << false << false << true << true;
        // With the box hidden, checkTo is not applied, so the true passed to the constructor has
        // to survive Yes unchanged.
        QTest::newRow("hidden box keeps the setting") << true << true << true << true << false << true;
    }
    void deleteOutcome()
    {
        QFETCH(bool, setting);
        QFETCH(bool, checkBoxHidden);
        QFETCH(bool, checkTo);
        QFETCH(bool, pressYes);
        QFETCH(bool, cancelled);
        QFETCH(bool, settingAfter);
        g.settings.DeleteCategoryImages = setting;
        frmDelete dialog(QStringLiteral("Are you sure you want to delete this category?"), !checkBoxHidden, setting);
        // A dialog counts as cancelled until it is accepted, so closing it by any route other than
        // Yes need not set the flag.
        QCOMPARE(g.bCancelled, true);
        auto *box = child<QCheckBox>(dialog, "chkDeleteImages");
        QCOMPARE(box->isChecked(), setting);
        // The dialog has not been shown, so isVisible() would be false either way. isVisibleTo()
        // tells whether the box would appear along with its parent.
        QCOMPARE(box->isVisibleTo(&dialog), !checkBoxHidden);
        if (!checkBoxHidden)
            box->setChecked(checkTo);
        child<QPushButton>(dialog, pressYes ? "cmdOK" : "cmdCancel")->click();
        QCOMPARE(g.bCancelled, cancelled);
        QCOMPARE(dialog.cancelled(), cancelled);
        QCOMPARE(dialog.deleteItems(), settingAfter);
        QVERIFY(dialog.isHidden());
    }

    void deleteUnderTheAnswererIsAYesNoQuestion()
    {
        frmDelete dialog(QStringLiteral("Are you sure you want to delete this category?"), true, false);
        QCOMPARE(child<QPushButton>(dialog, "cmdOK")->text(), QStringLiteral("&Yes"));
        QCOMPARE(child<QPushButton>(dialog, "cmdCancel")->text(), QStringLiteral("&No"));
        QVERIFY(child<QPushButton>(dialog, "cmdOK")->isDefault());
        // The answer has to be queued before ShowModal(), which takes it in place of a user's
        // click and records the question as one message box.
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        dialog.ShowModal();
        QCOMPARE(g.bCancelled, false);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().last().title, QStringLiteral("Delete Confirmation"));
        QCOMPARE(TestAnswerer::boxes().last().prompt, QStringLiteral("Are you sure you want to delete this category?"));
    }

    // ---- Report scope ----

    void reportScopeOpensOnTheSelection_data()
    {
        QTest::addColumn<QString>("selected"); // "" = nothing selected
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("all items") << "ROOT" << true << QStringList() << true;
        // Only the selected node is checked: choosing Steam leaves its parent Trains unchecked.
        QTest::newRow("sub-category") << "K2" << false << QStringList{"Steam"} << true;
        QTest::newRow("uncategorized") << "NOCATEGORY" << false << QStringList{"Uncategorized"} << true;
        // With neither All nor a row checked the scope would be empty, so OK starts disabled.
        QTest::newRow("nothing selected") << "" << false << QStringList() << false;
    }
    void reportScopeOpensOnTheSelection()
    {
        QFETCH(QString, selected);
        QFETCH(bool, all);
        QFETCH(QStringList, checked);
        QFETCH(bool, okEnabled);
        frmReports dialog(categories(selected));
        QCOMPARE(g.bCancelled, true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Report Details"));
        QCOMPARE(chkAll(dialog)->isChecked(), all);
        // The list and the All box exclude each other: rows can be edited only while All is off.
        QCOMPARE(lstCategories(dialog)->isEnabled(), !all);
        QCOMPARE(checkedRows(dialog), checked);
        QCOMPARE(cmdOK(dialog)->isEnabled(), okEnabled);
    }

    // Each row hands back its own category, also when two share a text; Uncategorized is "".
    void rowsCarryTheirOwnKeys()
    {
        frmReports dialog(categories());
        QStringList rows;
        for (int i = 0; i < lstCategories(dialog)->count(); ++i) {
            rows << lstCategories(dialog)->item(i)->text();
            lstCategories(dialog)->item(i)->setCheckState(Qt::Checked);
        }
        QCOMPARE(rows, QStringList({"Uncategorized", "Trains", "Steam", "Other", "Trains"}));
        const ReportScope all = dialog.scope();
        QVERIFY(!all.allItems);
        QCOMPARE(all.storedCategories, QStringList({"", "K1", "K2", "K3", "K4"}));

        // Unchecking rows 1 and 3 removes K1 and K3, leaving "", K2 and K4. The second Trains row
        // stays although the first, with the same text, is gone.
        lstCategories(dialog)->item(1)->setCheckState(Qt::Unchecked);
        lstCategories(dialog)->item(3)->setCheckState(Qt::Unchecked);
        QCOMPARE(dialog.scope().storedCategories, QStringList({"", "K2", "K4"}));

        // All takes precedence over rows checked earlier: the scope then names no single
        // categories.
        chkAll(dialog)->setChecked(true);
        QVERIFY(dialog.scope().allItems);
        QVERIFY(dialog.scope().storedCategories.isEmpty());
    }

    void checkingDrivesOk()
    {
        frmReports dialog(categories(QStringLiteral("ROOT")));
        QVERIFY(cmdOK(dialog)->isEnabled());
        // Opening on ROOT checks All, so this click turns it off. That enables the list with no
        // row checked, which disables OK until one is.
        chkAll(dialog)->click();
        QVERIFY(lstCategories(dialog)->isEnabled());
        QVERIFY(!cmdOK(dialog)->isEnabled());
        lstCategories(dialog)->item(3)->setCheckState(Qt::Checked);
        QVERIFY(cmdOK(dialog)->isEnabled());
        lstCategories(dialog)->item(3)->setCheckState(Qt::Unchecked);
        QVERIFY(!cmdOK(dialog)->isEnabled());

        // A disabled button ignores click(), so a row must be checked before OK can accept the
        // dialog.
        lstCategories(dialog)->item(0)->setCheckState(Qt::Checked);
        cmdOK(dialog)->click();
        QCOMPARE(g.bCancelled, false);
        QVERIFY(dialog.isHidden());
        // One entry holding an empty string means Uncategorized was chosen, which is different
        // from an empty list.
        QCOMPARE(dialog.scope().storedCategories, QStringList{QString()});
    }

    void cancelSetsTheFlag()
    {
        frmReports dialog(categories());
        // The constructor has already set the flag, so it is cleared here to make the Cancel click
        // the only thing that can set it again.
        g.bCancelled = false;
        cmdCancel(dialog)->click();
        QCOMPARE(g.bCancelled, true);
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output included below has to come after the class
// definition.
KALVET_TEST_MAIN(TestReportDialogs)
#include "tst_reportdialogs.moc"
