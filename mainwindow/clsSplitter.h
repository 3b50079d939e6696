// A splitter bar without a window of its own: bound to a container and two controls inside it,
// it lays the controls out with a gap between them and turns the container's mouse events into
// dragging that gap. The bar the user sees is the container's background showing through.
#pragma once
#include "platform/vberror.h"

#include <QBrush>
#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

// The splitter's own errors carry their source: the executable's name and ".clsSplitter".
class SplitterError : public VbError {
public:
    SplitterError(long number, QString source);
    const QString &source() const { return m_source; }

private:
    QString m_source;
};

class clsSplitter : public QObject {
    Q_OBJECT
public:
    explicit clsSplitter(QObject *parent = nullptr);
    ~clsSplitter() override;

    // 1: horizontal bar, the first control above the second; 2 (or any other value): vertical
    // bar, the first control left of the second.
    enum { Horizontal = 1, Vertical = 2 };

    // True: the controls follow the mouse while dragging; False: a ghost bar follows and the
    // controls move on release.
    bool FullDrag() const { return m_fullDrag; }
    void setFullDrag(bool value);
    int Orientation() const { return m_orientation; }
    void setOrientation(int value);
    // The bar's place as a percentage of the container's inner height (horizontal) or width.
    float Proportion();
    void setProportion(float value);
    // Pixels from the container's top (horizontal) or left edge to the bar.
    int Position() const { return m_position; }
    void setPosition(int value);
    bool KeepProportion() const { return m_keepProportion; }
    void setKeepProportion(bool value) { m_keepProportion = value; }
    void setContainer(QWidget *container) { m_container = container; }
    int SplitterSize() const { return m_splitterSize; }
    void setSplitterSize(int value);
    // Least and largest size in pixels of the first (1) and second (2) pane; 0 or less: none.
    int MinimumSize(int index) const;
    void setMinimumSize(int index, int value);
    int MaximumSize(int index) const;
    void setMaximumSize(int index, int value);
    void Bind(QWidget *first, QWidget *second);

    // The container's mouse events, forwarded by its owner: Button 1 left, 2 right, 4 middle;
    // Shift 1 Shift, 2 Ctrl, 4 Alt; X and Y in the container's units (twips). The pointer's
    // screen position is the event's.
    void MouseDown(short &Button, short Shift, float X, float Y);
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    void Resize();

    // The drag's state and the ghost bar, as the user sees them.
    bool IsDragging() const { return bDragging; }
    bool HasGhostBrush() const { return hGhostBrush.has_value(); }
    bool GhostBarShown() const;
    QRect GhostBarRect() const { return rcGhost; }
    // The pointer shown over the container.
    Qt::CursorShape Pointer() const { return m_pointer; }

signals:
    // Raised for the left button before a drag starts; setting Cancel prevents the drag.
    void Split(float X, float Y, bool &Cancel);

private:
    bool IsBound() const;
    void ClampPosition();
    void UpdateProportion();
    void MoveControls();
    void DrawGhostBar();
    void CreateGhostBrush();
    void DeleteGhostBrush();
    // The client area's size in pixels along the bar's axis.
    int ClientSpan() const;
    QRect ContainerScreenRect() const;
    QPoint PointerPosition(float X, float Y) const;
    void PlaceGhostRect();
    void DragTo(const QPoint &pointer);

    bool m_fullDrag = true;
    int m_orientation = Horizontal;
    float m_proportion = 0.5f;
    int m_position = 128;
    bool m_keepProportion = false;
    QPointer<QWidget> m_container;
    QPointer<QWidget> m_first;
    QPointer<QWidget> m_second;
    int m_splitterSize = 4;
    int m_minimumSize[2] = {8, 8};
    int m_maximumSize[2] = {-1, -1};
    bool bDragging = false;
    QPoint m_dragStartPointer;
    int m_dragStartPosition = 0;
    QRect m_confine; // where the pointer is held during a drag (screen pixels)
    QRect rcGhost;
    std::optional<QBrush> hGhostBrush;
    QPointer<QWidget> m_ghost; // the ghost bar drawn over the window while it is shown
    Qt::CursorShape m_pointer = Qt::SizeVerCursor;
};
