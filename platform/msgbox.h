// Message boxes with the style words and result codes the program's procedures use.
#pragma once
#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace vb {
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };
} // namespace vb

// Shows a modal box (or hands it to the answerer in place) and returns the pressed button's code 1-7.
// An empty title shows the application's name, as the original boxes did. The prompt is shown
// as plain text, whatever it holds.
int MsgBox(const QString &prompt, int style = vb::vbOKOnly, const QString &title = QString());

// The pieces MsgBox is made of, for callers that change the box before it is shown. A box with
// vbSystemModal stays on top of every window, as a system-modal box did.
std::unique_ptr<QMessageBox> BuildMessageBox(const QString &prompt, int style, const QString &title,
                                             QWidget *parent = nullptr);
// Runs a built box: hands it to the answerer in place, otherwise exec() it.
int RunMessageBox(QMessageBox &box, const QString &prompt, int style, const QString &title);

// Answers a box in place of the user, the box never shown: it sees the box as built with its
// prompt, style and title, and returns the result code of the button it chose.
using MessageBoxAnswerer =
    std::function<int(const QMessageBox &box, const QString &prompt, int style, const QString &title)>;
// Puts `answerer` in place of the modal loop for every box; an empty one puts the loop back.
// Returns the one replaced.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
// True while an answerer is in place: boxes are then answered without ever being shown.
bool MessageBoxesAnswered();
