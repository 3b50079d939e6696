// The main window's work area and its two splitter bars: picSplitMain holds picSplitVertical (the
// category tree beside the item list) above the details panel; a bar inside each container moves
// the boundary between its two panes.
#pragma once
#include <QObject>
#include <functional>

class QFrame;
class QWidget;
class clsSplitter;

class MainSplitters : public QObject {
public:
    // Makes both containers in the window, picSplitMain as its central area.
    explicit MainSplitters(QWidget *window);
    ~MainSplitters() override;

    QFrame *picSplitMain() const { return m_picSplitMain; }
    QFrame *picSplitVertical() const { return m_picSplitVertical; }
    QFrame *picListServiceSplitter() const { return m_picListServiceSplitter; }
    // The bars: between tree and list, and between that area and the details panel; null
    // before SetupSplitterView and after Unload.
    clsSplitter *oVerticalSplit() const { return m_oVerticalSplit; }
    clsSplitter *oHorizontalSplit() const { return m_oHorizontalSplit; }

    // Binds the bars to the panes. layOutDetails and fitList lay out the details panel and the
    // list's columns whenever their pane changes size.
    void SetupSplitterView(QWidget *tree, QWidget *list, QWidget *details, std::function<void()> layOutDetails,
                           std::function<void()> fitList);
    void picSplitMain_Resize();
    void picSplitVertical_Resize();
    // The containers' mouse events (Button and Shift as the splitter takes them, X and Y in twips).
    void picSplitVertical_MouseDown(short Button, short Shift, float X, float Y);
    void picSplitVertical_MouseMove(short Button, short Shift, float X, float Y);
    void picSplitVertical_MouseUp(short Button, short Shift, float X, float Y);
    void picSplitMain_MouseDown(short Button, short Shift, float X, float Y);
    void picSplitMain_MouseMove(short Button, short Shift, float X, float Y);
    void picSplitMain_MouseUp(short Button, short Shift, float X, float Y);
    // The bars go with the window's unload.
    void Unload();

private:
    QFrame *m_picSplitMain = nullptr;
    QFrame *m_picSplitVertical = nullptr;
    QFrame *m_picListServiceSplitter = nullptr;
    clsSplitter *m_oHorizontalSplit = nullptr;
    clsSplitter *m_oVerticalSplit = nullptr;
    std::function<void()> m_layOutDetails;
    std::function<void()> m_fitList;
};
