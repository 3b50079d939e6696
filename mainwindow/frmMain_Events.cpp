// The main window's life cycle: load, activation, keys, folding into the notification area and
// back, and the shutdown that ends the process.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basError.h"
#include "core/basSettings.h"
#include "core/basStartUp.h"
#include "mainwindow/MainSplitters.h"
#include "core/basMain.h"
#include "platform/shell.h"
#include "core/ErrorTrap.h"
#include "platform/apppath.h"
#include "platform/fs.h"
#include "platform/imagelist.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/statusbar.h"
#include "platform/toolbar.h"
#include "platform/units.h"
#include "platform/vberror.h"
#include "mainwindow/DetailsPanel.h"
#include "mainwindow/ItemListPane.h"
#include "mainwindow/MainReport.h"
#include "mainwindow/MainTray.h"
#include "mainwindow/UpdateCheck.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

namespace {
std::function<void()> &endProcess()
{
    static std::function<void()> end = [] { QCoreApplication::exit(0); };
    return end;
}

bool &showDuringFirstLoad()
{
    static bool show = false;
    return show;
}

} // namespace

void frmMain::SetShowDuringFirstLoad(bool show) { showDuringFirstLoad() = show; }

void frmMain::SetEndProcess(std::function<void()> end)
{
    endProcess() = end ? std::move(end) : [] { QCoreApplication::exit(0); };
}

void frmMain::Form_Load()
{
    trapped(QStringLiteral("Tovrin - frmMain.Form_Load"), [this] {
        setWindowTitle(kProductName);

        for (QFrame *f : {m_splitters->picSplitVertical(), m_splitters->picListServiceSplitter()})
            f->setFrameShape(QFrame::NoFrame);

        m_run.iLastWindowState = 2;
        SetupSplitterView();

        // Without the tooltip library the window still works: the failure is reported and the
        // load goes on, the list just shows no balloons.
        const auto releaseToolTips = [this] { m_list->ReleaseToolTips(); };
        trappedUndo(QStringLiteral("Tovrin - frmMain.Form_Load"), releaseToolTips,
                    [this] { m_list->AttachToolTips(this); });

        m_report->StartReportImages();
        tvwMain->setIconSize(imlTree->ImageSize());
        InitializeToolbar();
        tvwMain->setIndentation(19);
        ChangeView(g.settings.ListViewType);

        if (CatalogueIsOpen()) {
            setWindowTitle(kProductName);
            stbMain->Panels(QStringLiteral("DATABASE"))->setText(QFileInfo(g.settings.Database).completeBaseName());
        } else {
            setWindowTitle(kProductName + QStringLiteral(" - No Connection Established"));
            stbMain->Panels(QStringLiteral("DATABASE"))->setText(QStringLiteral("No Connection Established"));
        }

        ForgetKnownDetailValues();

        m_details->Load();

        m_list->SetShowWithFirstRows(showDuringFirstLoad() && !(g.settings.MinimizeOnStartUp && !g.bFirstRun)
                                     && !StartInfoWillShow());
        LoadCategories(false, QStringLiteral("ROOT"), true);
        m_list->SetShowWithFirstRows(false);
        LoadDetailCollections();

        if (g.settings.MinimizeOnStartUp && !g.bFirstRun) {
            // Not yet on the screen, the window folds into the icon without being minimised first:
            // minimised before its first show, it would carry the window manager's hint to start
            // as an icon, and its first restore could leave it one there, out of reach.
            if (!FoldIntoTray())
                setWindowState(Qt::WindowMinimized);
        }

        UpdateMenusAndTools();
        ShowStartInfo();
        g.bUpdateAvailable = false;
    });
}

void frmMain::InitializeToolbar()
{
    trapped(QStringLiteral("Tovrin - frmMain.InitializeToolbar"), [this] {
        tlbMain->SetImageLists(imlTools, imlToolsDisabled);
        for (int i = 1; i <= tlbMain->ButtonCount(); ++i) {
            if (tlbMain->ButtonStyleAt(i) != ToolBar::tbrDefault)
                continue;
            const int image = imlTools->IndexOf(tlbMain->ButtonKey(i));
            if (image == 0)
                raiseError(vberr::ElementNotFound, QStringLiteral("Element not found"));
            tlbMain->SetButtonImage(i, image);
        }
    });
}

void frmMain::Form_Activate()
{
    if (m_bInActivate)
        return; // a dialog opened below hands the activation back; that is not a new one
    m_bInActivate = true;
    trapped(QStringLiteral("Tovrin - frmMain.Form_Activate"), [this] {
        SetDefaultPointer();
        if (!m_bActivated && g.bFirstRun) {
            MsgBox(QStringLiteral("Welcome to ") + kProductName
                       + QStringLiteral(", please setup your application preferences."),
                   vb::vbInformation, QStringLiteral("Preferences"));
            ViewPreferences();
        }
        m_bActivated = true;
        LoadSetups();
    });
    m_bInActivate = false;
}

void frmMain::Form_KeyDown(int keyCode, int)
{
    trapped(QStringLiteral("Tovrin - frmMain.Form_KeyDown"), [&] {
        if (keyCode != 112) // F1
            return;
        const QString page = QDir(AppPath()).filePath(QStringLiteral("Help/Welcome.htm"));
        if (QFileInfo(page).isFile())
            OpenHyperlinkInBrowser(page, this, shell::SW_SHOWDEFAULT);
    });
}

int frmMain::Form_KeyPress(int keyAscii)
{
    int result = keyAscii;
    trapped(QStringLiteral("Tovrin - frmMain.Form_KeyPress"), [&] {
        if (keyAscii == 27 && m_run.bLoading) {
            m_run.bCancelLoad = true;
            result = 0;
        }
    });
    return result;
}

void frmMain::Form_QueryUnload()
{
    trapped(QStringLiteral("Tovrin - frmMain.Form_QueryUnload"), [this] {
        if (!m_run.bLabelEditing)
            return;
        // Commits the running label edit, as pressing Enter in it would.
        if (QWidget *focus = QApplication::focusWidget()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(focus, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            if (QApplication::focusWidget() == focus)
                QApplication::sendEvent(focus, &release);
            // The views commit an edit from the event loop; let that happen before the unload.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    });
}

void frmMain::Form_Resize()
{
    if (m_bResizeBusy || m_bUnloaded)
        return;
    m_bResizeBusy = true;
    const Qt::WindowStates state = windowState();
    const short w = state & Qt::WindowMinimized ? 1 : state & Qt::WindowMaximized ? 2 : 0;
    try {
        if (w == 1) {
            FoldIntoTray();
        } else if (m_tray->trayWindow() && !isVisible()) {
            // Folded, the window comes back only through its icon: what the window manager
            // reports about the hidden window (it withdraws it) leaves the icon in place.
        } else {
            m_run.iLastWindowState = w;
            UnloadTray();
        }
    } catch (...) {
        // Resizing never reports.
    }
    m_bResizeBusy = false;
}

void frmMain::oTray_MenuClick(int, const QString &key)
{
    trapped(QStringLiteral("Tovrin - frmMain.oTray_MenuClick"), [&] {
        if (key.compare(QStringLiteral("open"), Qt::CaseInsensitive) == 0) {
            RestoreFromTray(m_run.iLastWindowState, false);
        } else if (key.compare(QStringLiteral("exit"), Qt::CaseInsensitive) == 0) {
            // The icon's window goes in the shutdown: leave its signal first.
            RequestUnload();
        }
    });
}

void frmMain::oTray_SysTrayDoubleClick(int)
{
    trapped(QStringLiteral("Tovrin - frmMain.oTray_SysTrayDoubleClick"),
            [&] { RestoreFromTray(m_run.iLastWindowState == 1 ? 2 : m_run.iLastWindowState, true); });
}

void frmMain::oTray_SysTrayMouseDown(int button)
{
    if (button == 2 && m_tray->trayWindow())
        ShowTrayMenu();
}

// Folding into the notification area needs one: without it the window stays an ordinary
// minimised window with its taskbar button, so it can always be reached.
bool frmMain::FoldIntoTray()
{
    if (!m_tray->trayWindow() && !CreateTray())
        return false;
    hide();
    return true;
}

// The window manager minimises a modal window together with the window it belongs to, but not
// always (not once that window has been withdrawn and shown again): the window, on the screen but
// closed to input behind a modal window that is out of sight, folds all the same, so that its icon
// brings back both.
void frmMain::FoldWithMinimisedModal()
{
    if (m_bUnloaded || !isVisible() || isMinimized())
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.begin(), windows.end(), [this](const QWidget *w) {
            return w != this && w->isModal() && w->isVisible() && w->isMinimized();
        }))
        FoldIntoTray();
}

void frmMain::RestoreFromTray(short state, bool activate)
{
    // The icon goes first: while it is there, the window's state changes leave it folded.
    UnloadTray();
    if (state == 2)
        showMaximized();
    else
        showNormal();
    raise();
    if (activate)
        activateWindow();
    // The window manager minimises a dialog together with the window it belongs to: a modal
    // window open when the window folded comes back with it, in front, where it takes the keys.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w != this && w->isModal() && w->isVisible() && w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void frmMain::RestoreFolded()
{
    if (m_tray->trayWindow())
        RestoreFromTray(m_run.iLastWindowState == 1 ? 2 : m_run.iLastWindowState, true);
}

void frmMain::RequestUnload()
{
    if (m_bUnloaded || m_bUnloadQueued)
        return;
    m_bUnloadQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { Unload(); }, Qt::QueuedConnection);
}

bool frmMain::AtTopLevel() const
{
    // The application's own event loop is level 1 (a test drives events without one: level 0).
    return m_iEventPumps == 0 && !m_updateCheck->IsChecking() && QThread::currentThread()->loopLevel() <= 1
           && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

void frmMain::CancelRunningWork()
{
    m_run.bCancelLoad = true;
    // An update check inside its download stops it and ends; it then asks for the shutdown.
    m_updateCheck->CancelForUnload();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

void frmMain::Unload()
{
    if (m_bUnloaded)
        return;
    // Work that lets window events run (a list load, a dialog, an update check's download) would
    // carry on after the shutdown with a closed catalogue: it is stopped first, and the shutdown
    // runs once it has returned.
    if (!AtTopLevel()) {
        CancelRunningWork();
        if (!m_bUnloadWaiting) {
            m_bUnloadWaiting = true;
            QTimer::singleShot(20, this, [this] {
                m_bUnloadWaiting = false;
                Unload();
            });
        }
        return;
    }
    RunShutdown();
}

void frmMain::UnloadNow()
{
    if (m_bUnloaded)
        return;
    CancelRunningWork();
    RunShutdown();
}

void frmMain::RunShutdown()
{
    // Set before anything below lets events run: whatever comes in between finds it set.
    m_bUnloaded = true;
    Form_QueryUnload();
    Form_Unload();
    hide();
    endProcess()();
}

void frmMain::CommitData()
{
    if (m_bUnloaded)
        return;
    SaveCategories();
    g.settings.ResetSeed = g.settings.CompactDatabaseOnExit || g.bCompactAtNextExit;
    SaveApplicationSettings();
}

void frmMain::Form_Unload()
{
    trapped(QStringLiteral("Tovrin - frmMain.Form_Unload"), [this] {
        SetHourglassPointer();

        // A file another program still holds, or one marked read-only, stays behind.
        if (oTempFiles) {
            FileSystemObject fs;
            for (const QString &path : *oTempFiles) {
                try {
                    if (fs.FileExists(path))
                        fs.DeleteFile(path, false);
                } catch (const VbError &) {
                }
            }
        }
        oTempFiles.reset();

        UnloadTray();
        m_splitters->Unload();
        m_list->ReleaseToolTips();
        DeleteReportImages();
        SaveCategories();

        g.settings.ResetSeed = g.settings.CompactDatabaseOnExit || g.bCompactAtNextExit;
        SaveApplicationSettings();
        if (g.settings.RunOnStartUp)
            AddToStartUp();
        else
            cmdRemove_Click();

        // Only the catalogue that is open, passed as one, can be written and has shown no damage is
        // compacted and backed up: a file refused at start, another program's, a read-only or a
        // damaged one stays exactly as it is.
        const bool maintain = CatalogueMayBeMaintained();
        CloseCatalogue();
        if (maintain && (g.bCompactAtNextExit || g.settings.CompactDatabaseOnExit)) {
            // One box for a failed compaction: this one with the plain reason (a full disk, a lock),
            // or the damaged catalogue's own, which says more.
            QString why;
            if (!CompactDatabase(g.settings.Database, QString(), &why) && !why.isEmpty())
                MsgBox(QStringLiteral("An error occurred attempting to compact the database.\r\n\r\n") + why,
                       vb::vbOKOnly | vb::vbCritical, QStringLiteral("Compact Database"));
        }
        if (maintain && CatalogueDamage().isEmpty())
            BackupDatabase(true, QString());
        FreeResources();
    });
}

// ---- Qt events mapped onto the window's events ----

bool frmMain::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && !m_bUnloaded) {
        const bool handled = QMainWindow::event(e);
        Form_Activate();
        return handled;
    }
    return QMainWindow::event(e);
}

void frmMain::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmMain::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

void frmMain::setVisible(bool visible)
{
    if (visible && m_tray->trayWindow())
        return;
    QMainWindow::setVisible(visible);
}

void frmMain::closeEvent(QCloseEvent *e)
{
    // Closing is never refused; the shutdown runs once, however the close came.
    e->accept();
    Unload();
}

bool frmMain::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Resize) {
        if (watched == m_splitters->picSplitMain())
            picSplitMain_Resize();
        else if (watched == m_splitters->picSplitVertical())
            picSplitVertical_Resize();
        return false;
    }
    if (e->type() == QEvent::KeyRelease) {
        m_lastKeyPress = nullptr;
        return false;
    }
    if (e->type() == QEvent::WindowStateChange && watched != this && watched->isWidgetType()) {
        const auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow() && w->isModal() && w->isMinimized())
            QMetaObject::invokeMethod(
                this, [this] { FoldWithMinimisedModal(); }, Qt::QueuedConnection);
        return false;
    }
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Key preview: the window sees a keystroke once, before the control it was sent to (a key a
    // control ignores travels on to its parents as the same event).
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != this || e == m_lastKeyPress)
        return false;
    m_lastKeyPress = e;
    auto *key = static_cast<QKeyEvent *>(e);
    int shift = 0;
    if (key->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (key->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (key->modifiers() & Qt::AltModifier)
        shift |= 4;
    if (key->key() == Qt::Key_F1)
        Form_KeyDown(112, shift);
    if (key->key() == Qt::Key_Escape)
        return Form_KeyPress(27) == 0;
    return false;
}
