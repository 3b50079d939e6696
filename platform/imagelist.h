// An image list: pictures in insertion order, each with an optional key, counted from 1.
// Toolbar, tree, list and star pictures are kept in these and looked up by key or position.
#pragma once
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QSize imageSize, QObject *parent = nullptr);

    QSize ImageSize() const { return m_size; }
    int Count() const { return int(m_icons.size()); }

    // Appends a picture; a key that is already there (without regard to case) raises error 35602.
    int Add(const QString &key, const QIcon &picture);
    // Removes the picture at a position counted from 1; a bad position raises error 35600.
    void Remove(int index);
    void Clear();

    // The position of a key (without regard to case), 0 when no picture has it.
    int IndexOf(const QString &key) const;
    // The picture at a position or of a key; a bad position or an unknown key raises error 35601.
    QIcon Item(int index) const;
    QIcon Item(const QString &key) const;
    QString Key(int index) const;

private:
    QSize m_size;
    QList<QIcon> m_icons;
    QStringList m_keys;
};
