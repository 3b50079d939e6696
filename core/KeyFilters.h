// The keyboard: keys held down, the numeric key filter of text boxes, and spin boxes.
#pragma once
#include <QString>

class QKeyEvent;
class QLineEdit;
class QScrollBar;
class QWidget;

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
int KeyAsciiOf(const QKeyEvent &event);
