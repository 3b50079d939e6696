#include "dialogs/frmAbout.h"

#include <QPointer>

frmAbout::frmAbout(QWidget *parent) : StandInDialog(QStringLiteral("frmAbout"), QStringLiteral("Credits"), false, parent) {}

frmAbout *frmAbout::instance()
{
    static QPointer<frmAbout> shared;
    if (!shared)
        shared = new frmAbout;
    return shared;
}

void frmAbout::SetTheme(int value)
{
    if (value >= 1 && value <= 27)
        theme = value;
}
void frmAbout::AppIcon(quint32, const QIcon &picture) { setWindowIcon(picture); }
void frmAbout::Title(quint32, const QString &caption) { lines.append(caption); }
void frmAbout::Version(quint32, const QString &caption) { lines.append(caption); }
void frmAbout::Copyright(quint32, const QString &caption) { lines.append(caption); }
void frmAbout::Otherstuff1(quint32, const QString &caption) { lines.append(caption); }
void frmAbout::Otherstuff2(quint32, const QString &caption) { lines.append(caption); }
