// The small procedures many windows share, and the release of the process-wide services at exit
// (the start-up is app/basMain.h).
#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QVariant>

class QFrame;
class QLineEdit;
class QScrollBar;
class QWidget;

// ---- Shutdown ----

// Releases the file-system service and the six process-wide keyed collections.
void FreeResources();

// Closes a window (running its unload handling) under the hourglass and drops the reference.
void UnloadFormImpl(QWidget *form);
template <typename T>
void UnloadForm(T *&form)
{
    UnloadFormImpl(form);
    form = nullptr;
}

// Opens a link or file with its default application; a failure is explained in a box, also when
// the desktop finds only a moment later that no program takes it (the box then names the link or
// file, so that the user can open it by hand).
void OpenHyperlinkInBrowser(const QString &link, QWidget *owner = nullptr, int showMode = 10);
// Opens a web link item's address by the one rule for web addresses (WebLinkUrl): "trains.com"
// opens as http://trains.com; text that is no web address (javascript:, a file path) is refused
// with the box for a link that cannot be found, and nothing is opened.
void OpenWebLink(const QString &link, QWidget *owner = nullptr, int showMode = 10);

// ---- Field values and text ----

QString NullToString(const QVariant &value);
QString SqlQuote(const QVariant &value);
QString DoubleQuote(const QVariant &value);
QVariant NullToCurrency(const QVariant &value); // holds a Currency
QString RemoveTrailingDelimiter(const QString &text, const QString &delimiter);

// A new, unused full path in `folder` (the private temporary folder when empty) ending in
// `extension` (with its dot) unless noExtension. The file is created empty, so the name stays
// ours; callers write over it. Empty text on failure (reported).
QString GetUniqueFileName(const QString &extension, bool noExtension, const QString &folder = QString());
bool FileIsPresent(const QString &path);

// ---- Windows, shell and pictures ----

void ShellOpen(const QString &target);
void DragForm(QWidget *window);
enum TypeIconSize { SHGFI_LARGEICON = 0, SHGFI_SMALLICON = 1 };
// The desktop's icon for a file type (an extension without its dot): the icon theme's picture of
// the type's MIME type (application-pdf, video-x-generic, ...), else our own picture of a video
// or of a file.
QIcon FileTypeIcon(const QString &extension);
// The desktop's icon for the path's file type (the file need not exist; ".pdf" names the type too).
QPixmap GetTypeIcon(const QString &path, int sizeFlags);
QPixmap IconToPicture(const QIcon &icon, int size = 32);
bool TreeNodeExists(const QString &key);
void PlaceSeparatorLine(QFrame *line, int topTwips, int widthTwips);

// ---- Keyboard ----

QString GetDecimalSeparator();
// Virtual-key codes: 16 Shift, 17 Ctrl, 18 Alt.
bool IsKeyDown(int virtualKey);
// The numeric key filter: the key code to use, 0 when refused (with a beep).
int KeyPressNumeric(int keyAscii, QWidget *control, bool allowDecimal, bool allowNegative);
void HandleNumericOnly(int &keyAscii, QWidget *control, bool allowDecimal, bool allowNegative);
// Clamps a spin box's number into its scroll bar's range (minimum is the lower bound), with a
// beep when it had to, and sets the scroll bar unless textOnly.
void ValidateSpinControl(QLineEdit *&text, QScrollBar *&scroll, bool textOnly);

// Installs the numeric filter on a text box (or an editable combo box): every typed
// character passes through KeyPressNumeric.
void InstallNumericKeyFilter(QWidget *box, bool allowDecimal, bool allowNegative);
// The key code a key event stands for (8 Backspace, 13 Enter, 1-26 Ctrl+letter, else its
// character), or -1 for keys that type nothing (arrows, Delete, Escape, Tab, ...).
int KeyAsciiOf(const class QKeyEvent &event);
