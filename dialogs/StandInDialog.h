// Common base of the windows whose real form is not built yet: a plain box with the window's title
// and a Close button. Under the test answerer a modal show is recorded and answered with Cancel.
#pragma once
#include <QDialog>
#include <QStringList>

#include "platform/testanswerer.h"

#include <functional>

class StandInDialog : public QDialog {
    Q_OBJECT
public:
    // okCancel: the window is one of the OK/Cancel dialogs, which set bCancelled when they load.
    StandInDialog(const QString &name, const QString &title, bool okCancel, QWidget *parent = nullptr);
    int exec() override;

    // Names of the stand-ins shown modal (or modeless) under the test answerer, in order.
    static QStringList &shownForTesting();
    void showModeless();

private:
    QString m_name;
};

// For a built window's exec(): under the test answerer the window is recorded by its object name
// and the test's driver, if any, acts as the user in place of a modal loop. True when it did.
template <class Window>
bool DriveForTesting(Window &window, const std::function<void(Window &)> &driver)
{
    if (!TestAnswerer::active())
        return false;
    StandInDialog::shownForTesting().append(window.objectName());
    if (driver)
        driver(window);
    return true;
}
