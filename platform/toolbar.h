// A toolbar of keyed buttons in a fixed order; separators are buttons too. Pictures come from an
// image list by position, a second list supplies the greyed pictures of disabled buttons.
#pragma once
#include <QToolBar>

class ImageList;

class ToolBar : public QToolBar {
    Q_OBJECT
public:
    enum ButtonStyle { tbrDefault = 0, tbrSeparator = 3 };

    explicit ToolBar(QWidget *parent = nullptr);

    // Appends a button (or a separator) and returns its action.
    QAction *AddButton(const QString &key, ButtonStyle style, const QString &toolTip = QString());

    int ButtonCount() const { return int(m_buttons.size()); }
    // The button at a position counted from 1, or of a key (exact letter case); null when none.
    QAction *Buttons(int index) const;
    QAction *Buttons(const QString &key) const;
    QString ButtonKey(int index) const;
    ButtonStyle ButtonStyleAt(int index) const;

    void SetImageLists(ImageList *images, ImageList *disabledImages);
    // Shows picture `imageIndex` (from 1) of the image list on button `index`; the greyed picture
    // at the same position of the disabled list, when there is one, is drawn while it is disabled.
    void SetButtonImage(int index, int imageIndex);

signals:
    // A default-style button was clicked; carries the button's key.
    void ButtonClick(const QString &key);

private:
    struct Button {
        QString key;
        ButtonStyle style;
        QAction *action;
    };
    QList<Button> m_buttons;
    ImageList *m_images = nullptr;
    ImageList *m_disabled = nullptr;
};
