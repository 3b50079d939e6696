// The common file dialog: open and save with the original flag bits and "Text|*.x;*.y"
// filters. A cancel raises error 32755 while CancelError is on. An answerer put in place of the
// dialog answers it instead of the user.
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace cdl {
constexpr long OFNReadOnly = 0x1;
constexpr long OFNOverwritePrompt = 0x2;
constexpr long OFNHideReadOnly = 0x4;
constexpr long OFNNoChangeDir = 0x8;
constexpr long OFNNoValidate = 0x100;
constexpr long OFNAllowMultiselect = 0x200;
constexpr long OFNExtensionDifferent = 0x400;
constexpr long OFNPathMustExist = 0x800;
constexpr long OFNFileMustExist = 0x1000;
constexpr long OFNCreatePrompt = 0x2000;
constexpr long OFNNoReadOnlyReturn = 0x8000;
constexpr long OFNExplorer = 0x80000;
constexpr long OFNNoDereferenceLinks = 0x100000;
constexpr long OFNLongNames = 0x200000;
} // namespace cdl

class CommonDialog {
public:
    QString DialogTitle;
    long Flags = 0;
    // Pairs of description and patterns, all joined by "|": "Text (*.txt)|*.txt|All files|*.*".
    QString Filter;
    int FilterIndex = 1; // from 1, as chosen in and after the dialog
    QString InitDir;
    QString FileName;        // proposed name in, chosen full path out
    QString FileTitle;       // the chosen file's name without its folder
    QString DefaultExt;      // with or without the leading dot
    bool CancelError = true; // a cancel raises error 32755
    long MaxFileSize = 260;
    QWidget *Owner = nullptr;

    void ShowOpen();
    void ShowSave();

    // The Qt name filters of a "Text|*.x;*.y" filter, in order.
    static QStringList ToQtFilters(const QString &filter);

private:
    void show(bool save);
};

// A file dialog as its caller set it up.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter; // the "Text|*.x;*.y" form the caller passed
    QString initialDir;
    QString fileName; // the proposed name
    long flags = 0;
};

// Answers a file dialog in place of the user, the dialog never shown: returns the chosen path,
// empty when the user cancels.
using FileDialogAnswerer = std::function<QString(const FileDialogRequest &request)>;
// Puts `answerer` in place of the dialog; an empty one puts the dialog back. Returns the one replaced.
FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer);
