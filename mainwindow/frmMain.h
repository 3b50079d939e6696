// The main window: category tree, item views, details panel, menus, toolbar, status bar.
#pragma once
#include <QMainWindow>

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;
    // The one main window while it exists, else null.
    static frmMain *instance();
};
