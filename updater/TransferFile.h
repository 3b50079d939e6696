// The file a download is written into beside its destination until the body is complete. It
// is always a new file made by this process: a leftover of its name (a file or a planted link)
// is removed, never opened, and the file is created exclusively without following links. Only
// that file ever takes the destination's name, by one rename on the same volume. The file is
// made, checked and renamed relative to its folder's open descriptor, so a folder held open by
// the caller (the update's staging folder) is written into whatever its name holds meanwhile.
#pragma once
#include "platform/heldfolder.h"

#include <QByteArray>
#include <QString>

class TransferFile {
public:
    TransferFile() = default;
    TransferFile(const TransferFile &) = delete;
    TransferFile &operator=(const TransferFile &) = delete;
    // Closes the file and removes it unless it took the destination's place.
    ~TransferFile();

    // The transfer file's name for a destination.
    static QString pathFor(const QString &destination);

    // Creates the transfer file of `destination`, new and empty. Raises VbError.
    void create(const QString &destination);
    // The same for the file `name` of a folder held open (the transfer file keeps a hold of its own).
    void create(const HeldFolder &folder, const QString &name);
    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }

    // Appends bytes (buffered). Raises VbError: 61 when the disk is full.
    void append(const char *data, qint64 size);
    // Writes out what is buffered. Raises VbError.
    void finish();
    // Puts the finished file in the place of the destination it was created for; a file it
    // replaces passes on its permission bits. Raises VbError and leaves the destination as it was
    // when the transfer file's name no longer holds the file made here. The rename is atomic, not
    // durable: a caller that must survive a power cut syncs the file (the update installer does).
    void commit();
    // Closes and removes the file.
    void discard();
    // Removes the file's name only; a running download may still write into the open file.
    void unlinkName();

private:
    void writeOut();
    void close();
    bool nameHoldsMine() const;

    int m_fd = -1;
    HeldFolder m_folder;
    QString m_name;     // the destination's name in m_folder
    QString m_partName; // the transfer file's name there
    QString m_path;     // the transfer file's path, for messages
    QByteArray m_buffer;
    qint64 m_written = 0;     // bytes written to the file
    qint64 m_writtenBack = 0; // of which sent on their way to disk
    bool m_committed = false;
};
