// The list of what a swap of update files does, kept in the backup folder while the swap runs,
// so that a later start can undo it (or, once it is complete, clear what it kept). One line per
// file, then an end line that counts them; lines end in LF alone:
//
//     replaced<TAB><device>:<inode><TAB><name>
//     new<TAB><device>:<inode><TAB><name>
//     end<TAB><number of file lines>
//
// "replaced" means the file the name held is kept, as a hard link of the same name, in the
// backup folder; "new" means the name held nothing. <device>:<inode> identify the new file that
// takes the name, so an undo removes only that very file. A list is acted on only when it is
// whole: its exact bytes are what SwapListText makes of what it reads.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

struct SwapEntry {
    bool isNew = false; // the name held nothing before the swap
    quint64 device = 0; // the new file's device and inode
    quint64 inode = 0;
    QString name; // a plain file name of the program folder

    bool operator==(const SwapEntry &other) const = default;
};

// The text of a list, its end line included.
QByteArray SwapListText(const QList<SwapEntry> &entries);

// The entries of a whole list. False (and no entries) when the text is not one: a missing or
// miscounted end line, a line cut short or of another form, a CR, a name that is not a plain
// file name (empty, ".", "..", with "/" or a control character, not UTF-8) or a name listed twice.
bool ParseSwapList(const QByteArray &text, QList<SwapEntry> *entries);
