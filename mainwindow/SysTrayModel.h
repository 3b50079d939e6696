// The notification icon's menu and text rules, apart from any desktop: entries by index (the
// first entry reuses the free element 0, later ones extend the list), removal shifting the
// later captions and keys down, the default (bold) entry, and the clipping of the tip and
// balloon texts to the fields they are kept in.
#pragma once
#include <QList>
#include <QString>

class SysTrayModel {
public:
    struct Entry {
        QString caption; // "-" draws a separator
        QString key;
        bool enabled = true;
    };

    // Element 0 exists from the start with an empty caption; the default index is 0.
    SysTrayModel();

    // Returns the new entry's index.
    int AddMenuItem(const QString &caption, const QString &key, bool isDefault);
    // Ignored for an index outside the list.
    void EnableMenuItem(int index, bool enabled);
    // Ignored for an index outside the list. Index 0 only loses its caption; otherwise the later
    // entries' captions and keys move down one place and the last entry goes. Enabled states
    // and the default index stay as they were.
    void RemoveMenuItem(int index);
    int DefaultMenuIndex() const { return m_defaultIndex; }
    // An index outside the list sets 0.
    void SetDefaultMenuIndex(int index);
    bool IsValidMenuIndex(int index) const;

    // The entry to draw bold: the default index when it still names an entry, else none (-1).
    int EffectiveDefaultIndex() const;

    const QList<Entry> &entries() const { return m_entries; }
    bool menuItemUsed() const { return m_menuItemUsed; }

    // A text as the icon's fixed fields keep it: at most fieldChars - 1 characters (the field ends
    // in a NUL), read back up to the first NUL.
    static QString FieldText(const QString &text, int fieldChars);
    // The tip field: 128 characters where balloons are supported, else 64.
    static int TipFieldChars(bool balloonSupported) { return balloonSupported ? 128 : 64; }
    static constexpr int BalloonTextChars = 256;
    static constexpr int BalloonTitleChars = 64;

private:
    QList<Entry> m_entries;
    bool m_menuItemUsed = false;
    int m_defaultIndex = 0;
};
