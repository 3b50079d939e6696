// The balloon's drawing kit: fonts, text measuring and drawing, and regions filled and framed.
// Measuring needs no window; drawing works on the painter of one paint (StartPainting .. Finish).
#pragma once
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

class clsDraw {
public:
    // The face name field holds 31 characters and a terminating zero: longer names are cut there.
    static constexpr int kFaceNameChars = 31;

    // A font as the original font record describes it: a positive size is the cell height in
    // pixels (ascent plus descent), a negative one the character height; weight 700 or 400.
    static QFont MakeFont(const QString &face, int size, bool bold, bool italic, bool underline);
    // Width of the widest line and height of all lines; CR LF, CR and LF each start a line.
    static QSize GetTextSize(const QString &text, const QFont &font);
    // A rectangle, or with a curve of 1 or more a rectangle with round corners curve pixels wide
    // and high; the right and bottom edges lie inside at left + width - 1 and top + height - 1.
    static QRegion CreateRegion(int left, int top, int width, int height, int curveSize);

    void StartPainting(QWidget *window);
    void Finish();
    QPainter *painter() const { return m_painter; }

    void SetRegionBackgroundColor(const QRegion &region, const QColor &color);
    void SetRegionBackgroundImage(const QRegion &region, const QImage &pattern);
    // The region's outline, one pixel wide and high, inside the region.
    void FrameRegion(const QRegion &region, const QColor &color);
    // Draws the text from (left, top) unclipped, line by line; "&" is drawn as it stands.
    void DrawCustomText(const QString &text, const QColor &color, const QFont &font, int left, int top);

    ~clsDraw();

private:
    QPainter *m_painter = nullptr;
};

// The text's lines as measuring and drawing split them.
QStringList BalloonTextLines(const QString &text);
