// A notification area that stands in for the desktop's: it records what is shown and lets a test
// click. Tests put it in place with tray::setArea.
#pragma once
#include "platform/tray.h"

#include <QList>
#include <QString>
#include <QStringList>

class FakeTrayArea : public TrayArea {
public:
    struct Balloon {
        QString title;
        QString text;
        int iconFlags = 0;
        int timeoutMs = 0;
    };
    struct ShownMenu {
        QStringList captions; // "-" for a separator
        QList<bool> enabled;
        int defaultIndex = -1; // index into captions of the bold entry, -1 when none
    };

    bool available = true;
    bool balloons = true;

    bool isAvailable() const override { return available; }
    bool supportsBalloons() const override { return balloons; }
    std::unique_ptr<TrayIcon> createIcon() override;
    QAction *popupMenu(QMenu *menu) override;

    // Icons added and not yet removed, oldest first.
    QList<TrayIcon *> shownIcons() const;
    int addedCount() const { return m_added; }
    QString tipOf(TrayIcon *icon) const;
    QList<Balloon> balloonsOf(TrayIcon *icon) const;
    // Reports a mouse or balloon event from the icon.
    void send(TrayIcon *icon, int message);

    // The entry (index into the menu's entries, separators counted) chosen in the next popup;
    // without a queued choice the menu closes without a choice.
    void queueMenuChoice(int index);
    // Every popup shown, in order.
    QList<ShownMenu> menus;

private:
    friend class FakeTrayIcon;
    QList<TrayIcon *> m_shown;
    QList<int> m_choices;
    int m_added = 0;
};
