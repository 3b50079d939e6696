/*
 * Shows a titled box with a Close button; while the test answerer is active, names go to one
 * shared list and exec() returns Rejected without opening anything.
 */
#include "dialogs/StandInDialog.h"

#include "core/Globals.h"
#include "platform/testanswerer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

StandInDialog::StandInDialog(const QString &name, const QString &title, bool okCancel, QWidget *parent)
    : QDialog(parent), m_name(name)
{
    setObjectName(name);
    setWindowTitle(title);
    // Nothing here clears the flag, so closing the box leaves it set.
    if (okCancel)
        g.bCancelled = true;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(title, this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so clicking it emits rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QStringList &StandInDialog::shownForTesting()
{
    static QStringList names;
    return names;
}

int StandInDialog::exec()
{
    if (TestAnswerer::active()) {
        shownForTesting().append(m_name);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void StandInDialog::showModeless()
{
    if (TestAnswerer::active())
        shownForTesting().append(m_name);
    show();
    raise();
}
