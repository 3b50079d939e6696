// The update utility's drawn progress bar: a rounded window filled with two-colour gradients
// from one of ten colour themes, with an optional text in one of nine places and five effects.
// It redraws itself whole into an image of its own after every property change and resize.
#pragma once
#include "platform/color.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class PropertyBag;
class QPainter;

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    // The values of a newly placed control.
    void InitProperties();
    // A loaded control: every stored value through its let, in the store's order; a key that
    // cannot be read is skipped.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    // Kept within Min ... Max.
    int Value() const { return m_value; }
    void setValue(int NewValue);
    // At least 1 and above Min; lowers Value when needed.
    int Max() const { return m_max; }
    void setMax(int NewValue);
    // At least 0 and below Max; raises Value when needed. Plays no part in drawing.
    int Min() const { return m_min; }
    void setMin(int NewValue);
    int RoundedValue() const { return m_roundedValue; }
    void setRoundedValue(int NewValue);
    // Enabled is the widget's own (setEnabled): False draws every colour as grey.
    int Theme() const { return m_theme; }
    void setTheme(int NewValue);
    int TextStyle() const { return m_textStyle; }
    void setTextStyle(int NewValue);
    int Orientations() const { return m_orientations; }
    void setOrientations(int NewValue);
    int TextAlignment() const { return m_textAlignment; }
    void setTextAlignment(int NewValue);
    QString Text() const { return m_text; }
    void setText(const QString &NewValue);
    OleColor TextEffectColor() const { return m_textEffectColor; }
    void setTextEffectColor(OleColor NewValue);
    int TextEffect() const { return m_textEffect; }
    void setTextEffect(int NewValue);
    OleColor TextForeColor() const { return m_textForeColor; }
    void setTextForeColor(OleColor NewValue);
    QFont TextFont() const { return font(); }
    void setTextFont(const QFont &NewValue);
    OleColor PBSCustomeColor1() const { return m_custom1; }
    void setPBSCustomeColor1(OleColor NewValue);
    OleColor PBSCustomeColor2() const { return m_custom2; }
    void setPBSCustomeColor2(OleColor NewValue);

    // Fills Width x Height pixels at (Left, Top) with a four-corner gradient.
    static void DrawGradientFourColour(QPainter &dc, int Left, int Top, int Width, int Height, OleColor TopLeftColour,
                                       OleColor TopRightColour, OleColor BottomLeftColour, OleColor BottomRightColour);
    // One two-colour gradient from (Left, Top) to the right and bottom edges (Right, Bottom),
    // excluded; Direction 1 runs top to bottom, 0 left to right.
    static void GradientTwoColour(QPainter &dc, int Direction, OleColor StartColor, OleColor EndColor, int Left,
                                  int Top, int Right, int Bottom);

    // The text the bar shows for its TextStyle ("" for none).
    QString BarText() const;
    // The drawn surface, pixel for pixel.
    const QImage &Surface() const { return m_surface; }

    static OleColor GreyOf(OleColor c);
    static OleColor ShiftColour(OleColor c, int d);

signals:
    // A property changed, by its name; the container saves it.
    void PropertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void changed(const char *name);
    void letEnabled(bool NewValue);
    void RedrawBar();
    void LoadThemeColours();
    void DrawBarText(QPainter &p, const QString &text, int alignment);

    int m_value = 0;
    int m_max = 100;
    int m_min = 0;
    int m_roundedValue = 0;
    int m_theme = 0;
    int m_textStyle = 0;
    int m_orientations = 0;
    int m_textAlignment = 0;
    QString m_text;
    OleColor m_textEffectColor = 0;
    int m_textEffect = 0;
    OleColor m_textForeColor = 0;
    OleColor m_custom1 = 0;
    OleColor m_custom2 = 0;
    // c0, c2, ... c16: track halves, fill halves, border. Black until a theme is loaded.
    OleColor m_palette[9] = {};
    QImage m_surface;
};
