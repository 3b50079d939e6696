// A 3-D panel: a raised bevel around a centred caption. Font3D draws the caption with a light and
// a dark edge (1, 2 raised; 3, 4 inset; 0 plain); the set-up windows' header panels use it.
#pragma once
#include <QFrame>
#include <QString>

class SSPanel : public QFrame {
    Q_OBJECT
public:
    explicit SSPanel(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    int font3D() const { return m_font3D; }
    void setFont3D(int style);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    int m_font3D = 0;
};
