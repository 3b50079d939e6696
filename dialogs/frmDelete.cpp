#include "dialogs/frmDelete.h"

#include "core/Globals.h"
#include "platform/msgbox.h"
#include "platform/testanswerer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmDelete::frmDelete(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDelete"));
    setWindowTitle(QStringLiteral("Delete Confirmation"));
    lblQuestion = new QLabel(QStringLiteral("Are you sure you want to delete?"), this);
    lblQuestion->setWordWrap(true);
    chkDeleteImages = new QCheckBox(QStringLiteral("&Delete the category's corresponding items"), this);
    cmdOK = new QPushButton(QStringLiteral("&Yes"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&No"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addWidget(chkDeleteImages);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmDelete::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDelete::cmdCancel_Click);

    chkDeleteImages->setChecked(g.settings.DeleteCategoryImages);
    g.bCancelled = true;
}

void frmDelete::ShowModal()
{
    if (TestAnswerer::active()) {
        if (TestAnswerer::answerBox(lblQuestion->text(), vb::vbYesNo | vb::vbQuestion, windowTitle()) == vb::vbYes)
            cmdOK_Click();
        else
            cmdCancel_Click();
        return;
    }
    exec();
}

void frmDelete::cmdOK_Click()
{
    g.bCancelled = false;
    g.settings.DeleteCategoryImages = chkDeleteImages->isChecked();
    hide();
    accept();
}

void frmDelete::cmdCancel_Click()
{
    g.bCancelled = true;
    hide();
    reject();
}
