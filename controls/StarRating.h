// The five stars of a video's rating (fraStars with imgStars 0 to 4): the details panel shows
// them and the item editor reuses the same widget.
#pragma once
#include <QFrame>
#include <QPixmap>
#include <array>

class QLabel;

class StarRating : public QFrame {
    Q_OBJECT
public:
    explicit StarRating(QWidget *parent = nullptr);

    // The lit and unlit pictures (imlMain's STARON and STAROFF); drawn stars until set.
    void SetPictures(const QPixmap &starOn, const QPixmap &starOff);
    // Lights star i (from 1) when i <= stars: 5 or more lights all five, 0 or less none.
    void SetRating(qint16 stars);

    QLabel *imgStars(int index) const { return m_stars[index]; }
    // The same rule on any five star pictures (the main window's own imgStars).
    static void ShowRating(const std::array<QLabel *, 5> &stars, const QPixmap &starOn, const QPixmap &starOff,
                           qint16 rating);
    bool IsLit(int index) const { return m_lit[index]; }

private:
    static QPixmap drawnStar(bool lit);
    std::array<QLabel *, 5> m_stars{};
    bool m_lit[5] = {};
    QPixmap m_on, m_off;
};
