// The shared procedures of module basMain: value texts, quoting, temporary names, window
// closing, the shell, file-type icons and the hyperlink opener.
#include "core/basMain.h"

#include "core/Globals.h"
#include "core/basError.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "platform/windowmove.h"
#include "core/ErrorTrap.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>

// Null, an invalid value and a value that CStr refuses each give empty text; the VbError stops
// here, so callers need no trap of their own.
QString NullToString(const QVariant &value)
{
    try {
        if (!value.isValid() || IsNull(value))
            return QString();
        // Booleans must be caught before CStr: true is written as the number -1, false as 0.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        return CStr(value);
    } catch (const VbError &) {
        return QString();
    }
}

// Has no special case for booleans, unlike NullToString: they get whatever text CStr gives them.
static QString textForm(const QVariant &value)
{
    try {
        return IsNull(value) ? QString() : CStr(value);
    } catch (const VbError &) {
        return QString();
    }
}

// Gives a complete SQL literal including its outer quotes: O'Brien becomes 'O''Brien', and Null
// becomes '', an empty string and not the keyword NULL.
QString SqlQuote(const QVariant &value)
{
    QString text = textForm(value);
    // The inner quotes are doubled before the outer pair is added; the other way round the outer
    // pair would be doubled too.
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString DoubleQuote(const QVariant &value) { return QLatin1Char('"') + textForm(value) + QLatin1Char('"'); }

// Converts by way of NullToString, so true counts as -1. Empty or non-numeric text and a failed
// conversion give a default Currency, so the result holds a Currency even for Null.
QVariant NullToCurrency(const QVariant &value)
{
    const QString text = NullToString(value);
    Currency amount;
    try {
        if (!text.isEmpty() && IsNumeric(text))
            amount = CCur(QVariant(text));
    } catch (const VbError &) {
        amount = Currency();
    }
    return QVariant::fromValue(amount);
}

// Takes off one delimiter at most: "a;;" with ";" gives "a;". An empty delimiter, or one that
// differs in letter case, leaves the text as it was.
QString RemoveTrailingDelimiter(const QString &text, const QString &delimiter)
{
    return trappedOr(QStringLiteral("Tovrin - basMain.RemoveTrailingDelimiter"), text, [&] {
        if (delimiter.isEmpty() || text.size() < delimiter.size() || !text.endsWith(delimiter, Qt::CaseSensitive))
            return text;
        return text.left(text.size() - delimiter.size());
    });
}

QString GetUniqueFileName(const QString &extension, bool noExtension, const QString &folder)
{
    return trappedOr(QStringLiteral("Tovrin - basMain.GetUniqueFileName"), QString(), [&] {
        FileSystemObject local;
        // FreeResources resets the shared object, so a local one stands in whenever the shared one
        // is not there.
        const FileSystemObject &fso = g.oFileSystem ? *g.oFileSystem : local;
        return fso.CreateUniqueFile(noExtension ? QString() : extension, folder);
    });
}

// Present here means readable as well: a file that exists but cannot be opened for reading counts
// as absent. The handle closes when f goes out of scope.
bool FileIsPresent(const QString &path)
{
    if (path.isEmpty() || !FileSystemObject().FileExists(path))
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

void UnloadFormImpl(QWidget *form)
{
    // Remembered before the hourglass is set, so a call made inside a longer operation leaves that
    // operation's hourglass in place.
    const bool wasHourglass = IsHourglassPointer();
    trapped(QStringLiteral("Tovrin - basMain.UnloadForm"), [&] {
        SetHourglassPointer();
        if (form) {
            // Closing can destroy the form. The guarded pointer is null in that case and the
            // delete below does nothing; a form that outlives close() is deleted here.
            QPointer<QWidget> alive(form);
            form->close();
            delete alive.data();
        }
    });
    // Stands outside the trap, so the pointer is put back after a trapped error too.
    if (!wasHourglass)
        SetDefaultPointer();
}

// Without an owner window; a failed launch is still explained in a message box by
// OpenHyperlinkInBrowser.
void ShellOpen(const QString &target) { OpenHyperlinkInBrowser(target, nullptr, shell::SW_SHOWNOACTIVATE); }

void DragForm(QWidget *window)
{
    // A control inside the window may be passed as well: window() climbs to its top-level window,
    // and that is what moves.
    if (window)
        StartWindowMove(*window->window());
}

QPixmap IconToPicture(const QIcon &icon, int size)
{
    return trappedOr(QStringLiteral("Tovrin - basMain.IconToPicture"), QPixmap(), [&] {
        if (icon.isNull())
            return QPixmap();
        // The size is an upper limit: Qt may hand back a smaller pixmap when the icon has no
        // larger one.
        return icon.pixmap(size, size);
    });
}

// Expects the extension without its dot. The search goes from the theme's icon for the exact type,
// to its generic icon, to a picture built into the program, so a theme lacking both still yields
// an icon.
QIcon FileTypeIcon(const QString &extension)
{
    // A bare ".pdf" is a hidden file without a type to the MIME database: ask for a named file.
    static const QMimeDatabase mimes;
    const QMimeType mime = extension.isEmpty()
                               ? mimes.mimeTypeForName(QStringLiteral("application/octet-stream"))
                               : mimes.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull())
        icon = QIcon(mime.name().startsWith(QLatin1String("video/")) ? QStringLiteral(":/images/type_video.svg")
                                                                     : QStringLiteral(":/images/type_file.svg"));
    return icon;
}

// Works from the name alone, so the file need not exist.
QPixmap GetTypeIcon(const QString &path, int sizeFlags)
{
    return trappedOr(QStringLiteral("Tovrin - basMain.GetTypeIcon"), QPixmap(), [&] {
        // Just the small-icon bit of the flags is looked at: 16 pixels when it is set, 32
        // otherwise.
        const int size = (sizeFlags & SHGFI_SMALLICON) ? 16 : 32;
        const QString name = QFileInfo(path).fileName();
        // The last dot decides: "a.tar.gz" gives "gz". Dots in folder names do not count because
        // the folder is already cut off, and a name without a dot gets the icon of an unknown
        // type.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return IconToPicture(FileTypeIcon(dot < 0 ? QString() : name.mid(dot + 1)), size);
    });
}

// Answers false while there is no main window, and also when the lookup throws.
bool TreeNodeExists(const QString &key)
{
    try {
        return g.mainWindow && g.mainWindow->categoryExists(key);
    } catch (...) {
        return false;
    }
}

void PlaceSeparatorLine(QFrame *line, int topTwips, int widthTwips)
{
    if (!line)
        return;
    // A shape already chosen for the frame is kept; a frame without one would draw nothing.
    if (line->frameShape() == QFrame::NoFrame)
        line->setFrameShape(QFrame::HLine);
    // Top and width are scaled from twips, but the height is one device-independent pixel whatever
    // the scale.
    line->setGeometry(0, TwipsToPixels(double(topTwips)), TwipsToPixels(double(widthTwips)), 1);
}

// The shell's failure texts, as the user has always seen them; where no program takes the link,
// the text names it so that it can be opened by hand.
static QString hyperlinkFailureText(int result, const QString &link)
{
    const auto named = [](const QString &what) { return QStringLiteral("\r\n\r\n") + what; };
    const QString head = QStringLiteral("Operation cannot be completed. ");
    switch (result) {
    case 0:
    case 8: return head + QStringLiteral("There was not enough memory to complete the operation.");
    case 2:
    case 3: return head + QStringLiteral("The specified sHyperLink [") + link + QStringLiteral("] cound not be found.");
    case 5: return head + QStringLiteral("The operating system denied access to the specified file.");
    case 11: return head + QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26: return head + QStringLiteral("A sharing violation occurred.");
    case 27: return head + QStringLiteral("The filename association is incomplete or invalid.") + named(link);
    case 28: return head + QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return head + QStringLiteral("The DDE transaction failed.");
    case 30:
        return head
               + QStringLiteral(
                   "The DDE transaction could not be completed because other DDE transactions were being processed.");
    case 31:
        return head + QStringLiteral("There is no application associated with the given filename extension.")
               + named(link);
    case 32: return head + QStringLiteral("The specified dynamic-link library was not found.");
    // Empty text marks a code without an explanation; explainLaunchFailure then shows no box.
    default: return QString();
    }
}

static void explainLaunchFailure(int result, const QString &link, QWidget *owner)
{
    const QString text = hyperlinkFailureText(result, link);
    if (text.isEmpty())
        return;
    const int style = vb::vbOKOnly | vb::vbExclamation;
    const QString title = QStringLiteral("Browswer Launch Failure");
    auto box = BuildMessageBox(text, style, title, owner);
    RunMessageBox(*box, text, style, title);
}

void OpenHyperlinkInBrowser(const QString &link, QWidget *owner, int showMode)
{
    trapped(QStringLiteral("Tovrin - basMain.OpenHyperlinkInBrowser"), [&] {
        // The launch may report its failure later, when the owner could already be destroyed. The
        // guarded pointer then turns null, and the link is captured by value because the caller's
        // string may be gone.
        const QPointer<QWidget> window(owner);
        const int result = ShellExecuteOpen(link, showMode, [link, window](int late) {
            // The late report can run after the outer trap has ended, so it needs its own.
            trapped(QStringLiteral("Tovrin - basMain.OpenHyperlinkInBrowser"),
                    [&] { explainLaunchFailure(late, link, window); });
        });
        // Follows the ShellExecute convention: results above 32 mean success, while 32 and below
        // are error codes, such as 2 for a file not found.
        if (result > 32)
            return;
        explainLaunchFailure(result, link, owner);
    });
}

void OpenWebLink(const QString &link, QWidget *owner, int showMode)
{
    trapped(QStringLiteral("Tovrin - basMain.OpenHyperlinkInBrowser"), [&] {
        const QUrl url = WebLinkUrl(link);
        // A link that WebLinkUrl turns down is never launched; the user gets the not-found text
        // naming the link as it was given.
        if (!url.isValid()) {
            explainLaunchFailure(shell::ERROR_FILE_NOT_FOUND, link, owner);
            return;
        }
        // The launch gets the text of the parsed URL, which can differ from what was passed in.
        OpenHyperlinkInBrowser(url.toString(), owner, showMode);
    });
}

void FreeResources()
{
    trapped(QStringLiteral("Tovrin - basMain.FreeResources"), [&] {
        // The object is released, while the lists below are emptied and stay usable.
        // GetUniqueFileName still works afterwards with its local object.
        g.oFileSystem.reset();
        g.oImageExtensions.RemoveAll();
        g.oDocumentExtensions.RemoveAll();
        g.oVideoExtensions.RemoveAll();
        g.oPublishers.RemoveAll();
        g.oConditions.RemoveAll();
        g.oSources.RemoveAll();
    });
}
