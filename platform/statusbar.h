// A status bar of text panels, reached by position (from 1) or by key.
#pragma once
#include <QStatusBar>

class QLabel;

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    // Appends a sunken text panel; a stretch above 0 makes it take the spare width.
    QLabel *AddPanel(const QString &key, const QString &toolTip, int minimumWidth, int stretch = 0);
    // The panel at a position counted from 1, or of a key (without regard to case); null when none.
    QLabel *Panels(int index) const;
    QLabel *Panels(const QString &key) const;

private:
    QList<QLabel *> m_panels;
};
