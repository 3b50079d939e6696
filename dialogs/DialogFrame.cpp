/*
 * SetUpFixedDialog gives a dialog its name, frame, size and font, and MakeWhiteBanner lays a band
 * across its top; set the size first, because the band copies the dialog's width once.
 */
#include "dialogs/DialogFrame.h"

#include "platform/units.h"

#include <QDialog>
#include <QFrame>

QFont SetUpFixedDialog(QDialog *dialog, const QString &name, const QString &caption, int widthTwips, int heightTwips)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint);
    dialog->setFixedSize(TwipsToPixelsSize(widthTwips, heightTwips));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    dialog->setFont(font);
    return font;
}

QFrame *MakeWhiteBanner(QWidget *dialog, int height)
{
    auto *banner = new QFrame(dialog);
    banner->setGeometry(0, 0, dialog->width(), height);
    // A plain child widget leaves its background unpainted, so the white palette would not show
    // without this.
    banner->setAutoFillBackground(true);
    QPalette white = banner->palette();
    white.setColor(QPalette::Window, Qt::white);
    banner->setPalette(white);
    return banner;
}
