/*
 * Puts an icon in the notification area and turns its events into signals, with a popup menu of
 * the owner's entries. The icon is created late: the members that need it call Form_Load first,
 * which acts once. Raw icon messages go through Form_MouseMove to the signals, while menu entries
 * live in m_model and become a menu only in ShowMenu, which ends in MenuClick. Unload is final:
 * afterwards Form_Load does nothing and m_trayIcon is null, so code using the icon must check for
 * that.
 */
#include "mainwindow/frmSystemTray.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "platform/tray.h"
#include "platform/vbconv.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QPointer>

// No icon appears yet. The window icon has to be set here because Form_Load takes the tray icon
// from it.
frmSystemTray::frmSystemTray(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("System Tray Interface"));
    setWindowIcon(ProgramIcon());
    mnuPopup = new QMenu(QStringLiteral("&Popup"), this);
}

frmSystemTray::~frmSystemTray() { Unload(); }

bool frmSystemTray::NotificationAreaAvailable() { return tray::area().isAvailable(); }

// The icon is added on first use, as the window loads.
void frmSystemTray::Form_Load()
{
    if (m_loaded || m_unloaded)
        return;
    m_loaded = true;
    TrayArea &area = tray::area();
    // Must be known before the tip is cut, since the length allowed for a tip depends on it.
    bBalloonSupported = area.supportsBalloons();
    m_icon = windowIcon();
    m_tip = SysTrayModel::FieldText(kProductName, SysTrayModel::TipFieldChars(bBalloonSupported));
    m_trayIcon = area.createIcon();
    // Connected before the icon is added, so its first events are not missed.
    connect(m_trayIcon.get(), &TrayIcon::callback, this, &frmSystemTray::Form_MouseMove);
    m_trayIcon->add(m_icon, m_tip);
}

void frmSystemTray::Unload()
{
    if (m_unloaded)
        return;
    // Set first and even if no icon was ever made, so a later call to Form_Load cannot add one.
    m_unloaded = true;
    if (m_trayIcon) {
        // Disconnected before removal, so nothing the icon reports while going away reaches this
        // window.
        m_trayIcon->disconnect(this);
        m_trayIcon->remove();
        // The icon may be in the middle of reporting the event that led here.
        m_trayIcon.release()->deleteLater();
    }
}

// In the signals that carry a button, 1 is the left one and 2 the right one.
void frmSystemTray::Form_MouseMove(int message)
{
    switch (message) {
    case tray::MouseMove: emit SysTrayMouseMove(); break;
    case tray::LeftButtonDown: emit SysTrayMouseDown(1); break;
    case tray::LeftButtonUp: emit SysTrayMouseUp(1); break;
    case tray::LeftDoubleClick: emit SysTrayDoubleClick(1); break;
    case tray::RightButtonDown: emit SysTrayMouseDown(2); break;
    case tray::RightButtonUp: emit SysTrayMouseUp(2); break;
    case tray::RightDoubleClick: emit SysTrayDoubleClick(2); break;
    case tray::BalloonShow: emit BalloonShow(); break;
    case tray::BalloonHide: emit BalloonHide(); break;
    case tray::BalloonTimeout: emit BalloonTimeOut(); break;
    case tray::BalloonUserClick: emit BalloonClicked(); break;
    default: break;
    }
}

void frmSystemTray::ShowBalloonTip(const QString &text, const QString &title, int iconFlags, const QVariant &timeout)
{
    Form_Load();
    const qint32 ms = CLng(timeout);
    // The second test also guards the pointer, which is null after Unload.
    if (!bBalloonSupported || m_unloaded)
        return;
    m_trayIcon->showBalloon(SysTrayModel::FieldText(title, SysTrayModel::BalloonTitleChars),
                            SysTrayModel::FieldText(text, SysTrayModel::BalloonTextChars), iconFlags, ms);
}

QString frmSystemTray::ToolTip()
{
    Form_Load();
    return m_tip;
}

void frmSystemTray::setToolTip(const QString &text)
{
    Form_Load();
    // The shortened text is what ToolTip returns, and it is updated even when there is no icon.
    m_tip = SysTrayModel::FieldText(text, SysTrayModel::TipFieldChars(bBalloonSupported));
    if (m_trayIcon)
        m_trayIcon->setTip(m_tip);
}

QIcon frmSystemTray::IconHandle()
{
    Form_Load();
    return m_icon;
}

void frmSystemTray::setIconHandle(const QIcon &icon)
{
    Form_Load();
    // Equal cache keys mean the same icon content, so the tray is not touched.
    if (icon.cacheKey() == m_icon.cacheKey())
        return;
    m_icon = icon;
    if (m_trayIcon)
        m_trayIcon->setIcon(m_icon);
}

int frmSystemTray::AddMenuItem(const QString &caption, const QString &key, bool isDefault)
{
    Form_Load();
    return m_model.AddMenuItem(caption, key, isDefault);
}

void frmSystemTray::EnableMenuItem(int index, bool enabled)
{
    Form_Load();
    m_model.EnableMenuItem(index, enabled);
}

void frmSystemTray::RemoveMenuItem(int index)
{
    Form_Load();
    m_model.RemoveMenuItem(index);
}

int frmSystemTray::DefaultMenuIndex()
{
    Form_Load();
    return m_model.DefaultMenuIndex();
}

void frmSystemTray::setDefaultMenuIndex(int index)
{
    Form_Load();
    m_model.SetDefaultMenuIndex(index);
}

void frmSystemTray::ShowMenu()
{
    Form_Load();
    // Rebuilt on each showing, so changes made to the model since the last one appear.
    mnuPopup->clear();
    QList<QAction *> mnuSysTray;
    const QList<SysTrayModel::Entry> &entries = m_model.entries();
    // An entry removed since it was made the default leaves no bold entry rather than a fault.
    const int defaultIndex = m_model.EffectiveDefaultIndex();
    for (int i = 0; i < entries.size(); ++i) {
        // Separators are put in the list as well, which keeps positions equal to model indexes:
        // with Open, a separator and Exit, choosing Exit gives 2.
        QAction *action = entries[i].caption == QLatin1String("-") ? mnuPopup->addSeparator()
                                                                   : mnuPopup->addAction(entries[i].caption);
        action->setEnabled(entries[i].enabled);
        mnuSysTray.append(action);
    }
    mnuPopup->setDefaultAction(defaultIndex >= 0 ? mnuSysTray[defaultIndex] : nullptr);

    // Handlers that run while the menu is open may delete this window, after which no member may
    // be touched. A null choice means the menu was dismissed.
    QPointer<frmSystemTray> self(this);
    QAction *chosen = tray::area().popupMenu(mnuPopup);
    if (!self || !chosen)
        return;
    const int index = int(mnuSysTray.indexOf(chosen));
    if (index >= 0)
        mnuSysTray_Click(index);
}

void frmSystemTray::mnuSysTray_Click(int index)
{
    // Checked again because entries may have been removed while the menu was open.
    if (m_model.IsValidMenuIndex(index))
        emit MenuClick(index, m_model.entries()[index].key);
}
