// The look the program's fixed-size dialogs share: caption and close box only, a size given in
// twips, Tahoma 8.25, and a white banner across the top.
#pragma once
#include <QFont>
#include <QString>

class QDialog;
class QFrame;
class QWidget;

// Names, captions, sizes and sets the font of a fixed-size dialog; returns that font.
QFont SetUpFixedDialog(QDialog *dialog, const QString &name, const QString &caption, int widthTwips, int heightTwips);

// A white band of the given height across the top of the dialog.
QFrame *MakeWhiteBanner(QWidget *dialog, int height = 56);
