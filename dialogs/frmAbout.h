// The credits window: a small captionless window in which the credit lines scroll upward,
// endlessly, inside a framed viewport between two striped curtains. The curtains open shortly
// after the first paint; after five passes of the slide, or on "Close", they close again and the
// window unloads itself. "Hold" slows the slide to a standstill while it is held down. One of 27
// colour themes tints it all.
//
// Usage (one shared instance, shown modal):
//     frmAbout *about = frmAbout::instance();
//     about->SetTheme(n); about->Title(colour, "..."); ...; RunModal(*about);
// The window deletes itself when it unloads; the next instance() loads a fresh one.
#pragma once
#include "platform/color.h"

#include <QDialog>
#include <QIcon>
#include <chrono>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kUnloadDelay{800};

    // unloadDelay: the pause at the unload that lets the closing sound be heard, the window still
    // answering.
    explicit frmAbout(QWidget *parent = nullptr, std::chrono::milliseconds unloadDelay = kUnloadDelay);
    ~frmAbout() override;

    // The one shared instance, made (and loaded) when there is none.
    static frmAbout *instance();

    // ---- Public operations ----
    void AppIcon(OleColor BackColor, const QIcon &Picture);
    void Copyright(OleColor ForeColor, const QString &Caption);
    void Otherstuff1(OleColor ForeColor, const QString &Caption);
    void Otherstuff2(OleColor ForeColor, const QString &Caption);
    // Accepted from 1 to 27 only; any other value leaves the theme as it is.
    void SetTheme(int value);
    int Theme() const { return m_theme; }
    void Title(OleColor ForeColor, const QString &Caption);
    // The theme's tint; also sets the three channel offsets.
    OleColor TranslatedTheme();
    void Version(OleColor ForeColor, const QString &Caption);

    void reject() override;

    // ---- Fields ----
    int RedOffset = 0;
    int GreenOffset = 0;
    int BlueOffset = 0;
    bool Holding = false;
    int BaseInterval = 0;
    OleColor ButtonColor = 0;
    OleColor ButtonHoverColor = 0;
    int CurtainStep = 0;
    int Loops = 0;
    int Ticks = 0;

    // The window's background colour (the theme's tint from the first paint on).
    OleColor BackColor() const { return m_backColor; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The state part of a paint: colours, the divider's copy, the timer's start. Every paint runs it.
    void Form_Paint();
    void tmrSlide_Timer();
    void btExit_Click();
    void btHold_MouseDown();
    void btHold_MouseUp();

    void buildWindow();
    void Form_Load();
    QLabel *makeLabel(const char *name, int left, int top, int width, int height, double points);
    void AddSlideCopy(QLabel *(&element)[2]);
    void showOnSlide(QLabel *(&element)[2], OleColor foreColor, const QString &caption);
    void fitSlideLines();
    void applyButtonLook(QPushButton *button, OleColor color, bool bold);
    void paintCurtain(QWidget *curtain, int index);
    void dragWindow();

    int m_theme = 13;
    OleColor m_backColor = 0x00E0E0E0;
    bool m_closing = false;
    std::chrono::milliseconds m_unloadDelay;

    // Controls. An array holds element 0 and its run-time copy 1, null until made.
    QWidget *picViewport = nullptr;
    QWidget *picSlide = nullptr;
    QWidget *picCurtain[2] = {nullptr, nullptr};
    QLabel *picIcon[2] = {nullptr, nullptr};
    QLabel *lbTitle[2] = {nullptr, nullptr};
    QLabel *lbVersion[2] = {nullptr, nullptr};
    QLabel *lbCopyright[2] = {nullptr, nullptr};
    QLabel *lbOtherstuff1[2] = {nullptr, nullptr};
    QLabel *lbOtherstuff2[2] = {nullptr, nullptr};
    QLabel *lbDivider[2] = {nullptr, nullptr};
    QPushButton *btExit = nullptr;
    QPushButton *btHold = nullptr;
    QTimer *tmrSlide = nullptr;
};
