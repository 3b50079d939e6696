// The start-up splash window, which doubles as the about box.
#pragma once
#include <QDialog>

class QLabel;
class QTimer;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    QLabel *lblStatus = nullptr;
    QTimer *tmrSplash = nullptr;
};
