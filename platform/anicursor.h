// Animated cursors (.ani): a RIFF "ACON" file whose frames are cursor or icon images, played
// in a sequence of steps with a display time each. Frames are decoded by Qt's CUR/ICO reader;
// AnimatedCursorWidget plays them with a timer.
#pragma once
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QString>

class QTimer;

struct AniFrame {
    QImage image;
    QPoint hotSpot;
};

class AniCursor {
public:
    // Reads a file; false (with errorString()) when it is missing, truncated or malformed.
    bool load(const QString &path);
    bool loadData(const QByteArray &data);

    const QString &errorString() const { return m_error; }
    bool isNull() const { return m_frames.isEmpty(); }
    const QList<AniFrame> &frames() const { return m_frames; }
    // One entry per step: the frame shown and for how long (milliseconds).
    const QList<int> &sequence() const { return m_sequence; }
    const QList<int> &durations() const { return m_durations; }
    QString title() const { return m_title; }

private:
    bool fail(const QString &why);
    QList<AniFrame> m_frames;
    QList<int> m_sequence;
    QList<int> m_durations;
    QString m_title;
    QString m_error;
};

// A child window that shows an animated cursor at its own size and plays it until destroyed.
class AnimatedCursorWidget : public QLabel {
    Q_OBJECT
public:
    explicit AnimatedCursorWidget(QWidget *parent = nullptr);
    // Loads the file and starts playing; false (showing nothing) when it cannot be read.
    bool load(const QString &path);
    const AniCursor &cursor() const { return m_cursor; }
    int currentStep() const { return m_step; }
    bool isPlaying() const;

private:
    void showStep(int step);
    AniCursor m_cursor;
    QTimer *m_timer;
    int m_step = 0;
};
