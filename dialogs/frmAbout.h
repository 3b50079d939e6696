// Stand-in until the window is built: Credits.
#pragma once
#include "dialogs/StandInDialog.h"

#include <QIcon>

class frmAbout : public StandInDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    static frmAbout *instance();
    void SetTheme(int theme);
    void AppIcon(quint32 backColor, const QIcon &picture);
    void Title(quint32 foreColor, const QString &caption);
    void Version(quint32 foreColor, const QString &caption);
    void Copyright(quint32 foreColor, const QString &caption);
    void Otherstuff1(quint32 foreColor, const QString &caption);
    void Otherstuff2(quint32 foreColor, const QString &caption);
    // What the setters received, in order.
    QStringList lines;
    int theme = 13;
};
