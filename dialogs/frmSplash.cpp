#include "dialogs/frmSplash.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

// Stand-in: a plain window with the status label and a 3 s timer that switches itself off.
frmSplash::frmSplash(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    lblStatus = new QLabel(this);
    layout->addWidget(lblStatus);
    tmrSplash = new QTimer(this);
    tmrSplash->setInterval(3000);
    connect(tmrSplash, &QTimer::timeout, tmrSplash, &QTimer::stop);
    tmrSplash->start();
}
