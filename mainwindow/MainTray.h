// The notification-area icon of the folded main window: made with its menu when the window folds
// away, gone when it comes back. Its clicks go to the window's oTray_ handlers.
#pragma once

class frmMain;
class frmSystemTray;

class MainTray {
public:
    explicit MainTray(frmMain *window) : m_window(window) {}
    ~MainTray();
    MainTray(const MainTray &) = delete;
    MainTray &operator=(const MainTray &) = delete;

    // False when no icon could be made.
    bool CreateTray();
    void UnloadTray();
    void ShowTrayMenu();
    // The icon's window while the window is folded away, else null.
    frmSystemTray *trayWindow() const { return oTray; }

private:
    frmMain *m_window;
    frmSystemTray *oTray = nullptr;
};
