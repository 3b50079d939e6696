// A label that acts like a link: hand pointer, underlined text, a click signal, and its
// caption's "&" mnemonic as a keyboard shortcut for the click.
#pragma once
#include <QLabel>

class QShortcut;

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString &caption, QWidget *parent = nullptr);

    // The caption as written, "&" marking the mnemonic ("&&" shows one "&").
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // Raises the click as a mouse click would (the shortcut does the same).
    void click();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    // A label naming this one as its buddy passes its mnemonic on as a click.
    void focusInEvent(QFocusEvent *event) override;

private:
    QString m_caption;
    QShortcut *m_shortcut = nullptr;
};
