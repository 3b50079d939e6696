/*
 * Keeps a notification area's state in memory. FakeTrayArea makes FakeTrayIcon objects, which hold
 * their own icon, tip and balloons and enter themselves in the area's list while shown; tests read
 * both back through the area. Popup menus are recorded and answered at once from a queue of
 * choices.
 */
#include "support/faketrayarea.h"

#include <QAction>
#include <QMenu>

class FakeTrayIcon : public TrayIcon {
public:
    explicit FakeTrayIcon(FakeTrayArea *area) : m_area(area) {}
    // Takes the icon out of the area's list, which would otherwise keep a dangling pointer; the
    // area must therefore outlive its icons.
    ~FakeTrayIcon() override { FakeTrayIcon::remove(); }

    void add(const QIcon &icon, const QString &tip) override
    {
        // A second add changes nothing, not even the tip, and is not counted.
        if (m_shown || !m_area->available)
            return;
        m_icon = icon;
        m_tip = tip;
        m_shown = true;
        m_area->m_shown.append(this);
        ++m_area->m_added;
    }
    void setTip(const QString &tip) override { m_tip = tip; }
    void setIcon(const QIcon &icon) override { m_icon = icon; }
    void showBalloon(const QString &title, const QString &text, int iconFlags, int timeoutMs) override
    {
        if (!m_shown)
            return;
        m_balloons.append({title, text, iconFlags, timeoutMs});
        emit callback(tray::BalloonShow);
    }
    void remove() override
    {
        if (!m_shown)
            return;
        m_shown = false;
        m_area->m_shown.removeAll(this);
    }

    FakeTrayArea *m_area;
    QIcon m_icon;
    QString m_tip;
    QList<FakeTrayArea::Balloon> m_balloons;
    bool m_shown = false;
};

std::unique_ptr<TrayIcon> FakeTrayArea::createIcon() { return std::make_unique<FakeTrayIcon>(this); }

QAction *FakeTrayArea::popupMenu(QMenu *menu)
{
    ShownMenu shown;
    const QList<QAction *> actions = menu->actions();
    for (QAction *a : actions) {
        shown.captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        shown.enabled.append(a->isEnabled());
        if (a == menu->defaultAction())
            shown.defaultIndex = int(shown.captions.size()) - 1;
    }
    menus.append(shown);
    if (m_choices.isEmpty())
        return nullptr;
    const int choice = m_choices.takeFirst();
    // The choice is used up even when refused. With the entries Open, separator, Exit, index 2
    // gives Exit, while 1, 3 or -1 gives no choice.
    if (choice < 0 || choice >= actions.size() || actions[choice]->isSeparator() || !actions[choice]->isEnabled())
        return nullptr;
    return actions[choice];
}

QList<TrayIcon *> FakeTrayArea::shownIcons() const { return m_shown; }

// The cast holds only for icons made by createIcon.
QString FakeTrayArea::tipOf(TrayIcon *icon) const { return static_cast<FakeTrayIcon *>(icon)->m_tip; }

QList<FakeTrayArea::Balloon> FakeTrayArea::balloonsOf(TrayIcon *icon) const
{
    return static_cast<FakeTrayIcon *>(icon)->m_balloons;
}

void FakeTrayArea::send(TrayIcon *icon, int message) { emit icon->callback(message); }

void FakeTrayArea::queueMenuChoice(int index) { m_choices.append(index); }
