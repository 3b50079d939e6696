// The slide show: the pictures of the items that the main window's item list holds, one at a time
// in the list's order, advancing on a timer, with buttons and keys to step, pause or leave.
#pragma once
#include <QDialog>
#include <QImage>
#include <QList>
#include <functional>

class QFrame;
class QLabel;
class QTimer;
class QToolButton;

// One listed item as the show takes it: the slide's picture comes from the catalogue by the key,
// the caption from the list's texts.
struct SlideItem {
    QString key;  // the item ID
    QString text; // the list's text (column "Name")
    QString type; // the list's fourth column ("Type")
};

class frmSlideShow : public QDialog {
    Q_OBJECT
public:
    // items: the slides, in the item list's order (the main window's lstItemViewer).
    explicit frmSlideShow(const QList<SlideItem> &items, QWidget *parent = nullptr);
    ~frmSlideShow() override;

    // Loads the window (Form_Load) and runs it modal and maximized (RunModal). An empty list ends
    // the show before anything is shown.
    int run();
    // Loads the window without showing it, as run() does first; a second load does nothing.
    void load();

    // Module fields.
    qint32 mlIndex = 0;
    qint32 mlCount = 0;
    bool mbBusy = false;
    bool mbPaused = false;
    float msngMaxWidth = 0;
    float msngMaxHeight = 0;

    // The picture on the current slide; null when the slide is empty.
    QImage shownPicture() const { return m_picture; }
    // Whether the load ended the show (empty list) before it started.
    bool endedAtLoad() const { return m_endedAtLoad; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Resize();
    // KeyAscii as the keyboard gives it (27 Escape, 13 Enter, 32 Space); True when the key was used.
    bool Form_KeyPress(int KeyAscii);
    void cmdControls_Click(int index);
    void tmrShow_Timer();
    void picShow_Change();

    void DisplayImage(bool Advance);
    void buildWindow();
    void setPicture(const QImage &picture);
    int innerWidthTwips() const;
    int innerHeightTwips() const;

    QList<SlideItem> m_items;
    QImage m_picture;
    bool m_loaded = false;
    bool m_endedAtLoad = false;

    QLabel *picShow = nullptr;
    QFrame *fraControls = nullptr;
    QList<QToolButton *> cmdControls; // by index: First, Last, Previous, Next, Pause, Play
    QTimer *tmrShow = nullptr;
};
