// How tests reach the item editor's controls: by their object names, as the editor names them. A
// handler is reached through its control: a button or link is clicked.
#pragma once
#include "controls/StarRating.h"
#include "dialogs/LinkLabel.h"
#include "dialogs/frmProperties.h"
#include "support/dialogparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Each call searches the editor again by class and object name and keeps nothing, so a control
// renamed in the editor still compiles here and ends the test run at first use. The pointer is to
// the editor's own control: it must not be deleted, nor used once the editor is gone.
inline QComboBox *cboType(const frmProperties &f) { return child<QComboBox>(f, "cboType"); }
inline QComboBox *cboCondition(const frmProperties &f) { return child<QComboBox>(f, "cboCondition"); }
inline QComboBox *cboQty(const frmProperties &f) { return child<QComboBox>(f, "cboQty"); }
// The class is part of the search: a control of this name that is no QComboBox counts as missing.
inline QComboBox *cboPublisher(const frmProperties &f) { return child<QComboBox>(f, "cboPublisher"); }
inline QComboBox *cboSource(const frmProperties &f) { return child<QComboBox>(f, "cboSource"); }
inline QComboBox *cboGenre(const frmProperties &f) { return child<QComboBox>(f, "cboGenre"); }
inline QComboBox *cboRating(const frmProperties &f) { return child<QComboBox>(f, "cboRating"); }
// A const editor is enough to get a control that can be changed, because findChild gives a
// non-const pointer from a const parent.
inline QLineEdit *txtName(const frmProperties &f) { return child<QLineEdit>(f, "txtName"); }
inline QLineEdit *txtISBN(const frmProperties &f) { return child<QLineEdit>(f, "txtISBN"); }
inline QLineEdit *txtRunningTime(const frmProperties &f) { return child<QLineEdit>(f, "txtRunningTime"); }
inline QLineEdit *txtPurchasePrice(const frmProperties &f) { return child<QLineEdit>(f, "txtPurchasePrice"); }
inline QLineEdit *txtSellPrice(const frmProperties &f) { return child<QLineEdit>(f, "txtSellPrice"); }
// Found as a QDateEdit, so a test can set and read a QDate without depending on the display
// format.
inline QDateEdit *dtpPublished(const frmProperties &f) { return child<QDateEdit>(f, "dtpPublished"); }
inline QDateEdit *dtpPurchaseDate(const frmProperties &f) { return child<QDateEdit>(f, "dtpPurchaseDate"); }
inline QDateEdit *dtpSellDate(const frmProperties &f) { return child<QDateEdit>(f, "dtpSellDate"); }
// click() raises both clicked and toggled, as a user would; setChecked raises only toggled, and
// only when the state changes.
inline QCheckBox *chkSold(const frmProperties &f) { return child<QCheckBox>(f, "chkSold"); }
inline QPlainTextEdit *txtDescription(const frmProperties &f) { return child<QPlainTextEdit>(f, "txtDescription"); }
// The search goes by the class's meta-object, so StarRating must keep its Q_OBJECT macro to be
// found as itself.
inline StarRating *fraStars(const frmProperties &f) { return child<StarRating>(f, "fraStars"); }
// No search has to start from a group box: the lookup covers any depth, so a control moved into or
// out of one is still found.
inline QGroupBox *fraFields(const frmProperties &f) { return child<QGroupBox>(f, "fraFields"); }
inline QGroupBox *fraTransaction(const frmProperties &f) { return child<QGroupBox>(f, "fraTransaction"); }
inline QGroupBox *fraMetaData(const frmProperties &f) { return child<QGroupBox>(f, "fraMetaData"); }
inline QGroupBox *fraImage(const frmProperties &f) { return child<QGroupBox>(f, "fraImage"); }
// Returned as LinkLabel rather than QLabel, so that a test can use the members LinkLabel adds.
inline LinkLabel *lblAttachment(const frmProperties &f) { return child<LinkLabel>(f, "lblAttachment"); }
inline LinkLabel *lblDeleteAttachment(const frmProperties &f) { return child<LinkLabel>(f, "lblDeleteAttachment"); }
inline LinkLabel *lblImageBrowse(const frmProperties &f) { return child<LinkLabel>(f, "lblImageBrowse"); }
inline LinkLabel *lblClearImage(const frmProperties &f) { return child<LinkLabel>(f, "lblClearImage"); }
// Classes derived from QLabel match too, so the editor can switch to a richer label without a
// change here.
inline QLabel *imgMetaIcon(const frmProperties &f) { return child<QLabel>(f, "imgMetaIcon"); }
inline QLabel *lblAttach(const frmProperties &f) { return child<QLabel>(f, "lblAttach"); }
inline QLabel *lblCondition(const frmProperties &f) { return child<QLabel>(f, "lblCondition"); }
inline QLabel *lblDatePublished(const frmProperties &f) { return child<QLabel>(f, "lblDatePublished"); }
inline QLabel *lblGenre(const frmProperties &f) { return child<QLabel>(f, "lblGenre"); }
inline QLabel *lblHint(const frmProperties &f) { return child<QLabel>(f, "lblHint"); }
inline QLabel *lblISBN(const frmProperties &f) { return child<QLabel>(f, "lblISBN"); }
inline QLabel *lblName(const frmProperties &f) { return child<QLabel>(f, "lblName"); }
inline QLabel *lblPublisher(const frmProperties &f) { return child<QLabel>(f, "lblPublisher"); }
inline QLabel *lblPurchasePrice(const frmProperties &f) { return child<QLabel>(f, "lblPurchasePrice"); }
inline QLabel *lblQTY(const frmProperties &f) { return child<QLabel>(f, "lblQTY"); }
inline QLabel *lblRating(const frmProperties &f) { return child<QLabel>(f, "lblRating"); }
inline QLabel *lblRunningTime(const frmProperties &f) { return child<QLabel>(f, "lblRunningTime"); }
inline QLabel *lblSource(const frmProperties &f) { return child<QLabel>(f, "lblSource"); }
// click() on a disabled button does nothing and reports nothing, so a test that sees no effect
// should check isEnabled() first.
inline QPushButton *cmdOK(const frmProperties &f) { return child<QPushButton>(f, "cmdOK"); }
inline QPushButton *cmdCancel(const frmProperties &f) { return child<QPushButton>(f, "cmdCancel"); }
