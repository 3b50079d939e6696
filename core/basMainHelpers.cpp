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

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QStyle>
#include <QWindow>

QString NullToString(const QVariant &value)
{
    try {
        if (!value.isValid() || IsNull(value))
            return QString();
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        return CStr(value);
    } catch (const VbError &) {
        return QString();
    }
}

static QString textForm(const QVariant &value)
{
    try {
        return IsNull(value) ? QString() : CStr(value);
    } catch (const VbError &) {
        return QString();
    }
}

QString SqlQuote(const QVariant &value)
{
    QString text = textForm(value);
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString DoubleQuote(const QVariant &value)
{
    return QLatin1Char('"') + textForm(value) + QLatin1Char('"');
}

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

QString RemoveTrailingDelimiter(const QString &text, const QString &delimiter)
{
    try {
        if (delimiter.isEmpty() || text.size() < delimiter.size() || !text.endsWith(delimiter, Qt::CaseSensitive))
            return text;
        return text.left(text.size() - delimiter.size());
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - basMain.RemoveTrailingDelimiter"));
        return text;
    }
}

QString GetUniqueFileName(const QString &extension, bool noExtension, const QString &folder)
{
    try {
        FileSystemObject local;
        const FileSystemObject &fso = g.oFileSystem ? *g.oFileSystem : local;
        return fso.CreateUniqueFile(noExtension ? QString() : extension, folder);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - basMain.GetUniqueFileName"));
        return QString();
    }
}

bool FileIsPresent(const QString &path)
{
    if (path.isEmpty() || !FileSystemObject().FileExists(path))
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

void UnloadFormImpl(QWidget *form)
{
    const bool wasHourglass = IsHourglassPointer();
    try {
        SetHourglassPointer();
        if (form) {
            QPointer<QWidget> alive(form);
            form->close();
            delete alive.data();
        }
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - basMain.UnloadForm"));
    }
    if (!wasHourglass)
        SetDefaultPointer();
}

void ShellOpen(const QString &target)
{
    ShellExecuteOpen(target, shell::SW_SHOWNOACTIVATE);
}

void DragForm(QWidget *window)
{
    if (!window)
        return;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWindow *handle = window->window()->windowHandle())
        handle->startSystemMove();
}

QPixmap IconToPicture(const QIcon &icon, int size)
{
    try {
        if (icon.isNull())
            return QPixmap();
        return icon.pixmap(size, size);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - basMain.IconToPicture"));
        return QPixmap();
    }
}

QPixmap GetTypeIcon(const QString &path, int sizeFlags)
{
    try {
        const int size = (sizeFlags & SHGFI_SMALLICON) ? 16 : 32;
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        QIcon icon = QIcon::fromTheme(mime.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(mime.genericIconName());
        if (icon.isNull() && qobject_cast<QApplication *>(QCoreApplication::instance()))
            icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        return IconToPicture(icon, size);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - basMain.GetTypeIcon"));
        return QPixmap();
    }
}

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
    if (line->frameShape() == QFrame::NoFrame)
        line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, TwipsToPixels(double(topTwips)), TwipsToPixels(double(widthTwips)), 1);
}

// The shell's failure texts, as the user has always seen them.
static QString hyperlinkFailureText(int result, const QString &link)
{
    const QString head = QStringLiteral("Operation cannot be completed. ");
    switch (result) {
    case 0:
    case 8: return head + QStringLiteral("There was not enough memory to complete the operation.");
    case 2:
    case 3: return head + QStringLiteral("The specified sHyperLink [") + link + QStringLiteral("] cound not be found.");
    case 5: return head + QStringLiteral("The operating system denied access to the specified file.");
    case 11: return head + QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26: return head + QStringLiteral("A sharing violation occurred.");
    case 27: return head + QStringLiteral("The filename association is incomplete or invalid.");
    case 28: return head + QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return head + QStringLiteral("The DDE transaction failed.");
    case 30: return head + QStringLiteral("The DDE transaction could not be completed because other DDE transactions were being processed.");
    case 31: return head + QStringLiteral("There is no application associated with the given filename extension.");
    case 32: return head + QStringLiteral("The specified dynamic-link library was not found.");
    default: return QString();
    }
}

void OpenHyperlinkInBrowser(const QString &link, QWidget *owner)
{
    try {
        const int result = ShellExecuteOpen(link, shell::SW_SHOWDEFAULT);
        if (result > 32)
            return;
        const QString text = hyperlinkFailureText(result, link);
        if (text.isEmpty())
            return;
        const int style = vb::vbOKOnly | vb::vbExclamation;
        const QString title = QStringLiteral("Browswer Launch Failure");
        auto box = BuildMessageBox(text, style, title, owner);
        RunMessageBox(*box, text, style, title);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - basMain.OpenHyperlinkInBrowser"));
    }
}
