// The file a download is written into beside its destination until the body is complete. It
// is always a new file made by this process: a leftover of its name (a file or a planted link)
// is removed, never opened, and the file is created exclusively without following links. Only
// that file ever takes the destination's name, by one rename on the same volume.
#pragma once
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
    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }

    // Appends bytes (buffered). Raises VbError: 61 when the disk is full.
    void append(const char *data, qint64 size);
    // Writes out what is buffered. Raises VbError.
    void finish();
    // Puts the finished file in the destination's place; a file it replaces passes on its
    // permission bits. Raises VbError and leaves the destination as it was when the transfer
    // file's name no longer holds the file made here. The rename is atomic, not durable: a
    // caller that must survive a power cut syncs the file (the update installer does).
    void commit(const QString &destination);
    // Closes and removes the file.
    void discard();
    // Removes the file's name only; a running download may still write into the open file.
    void unlinkName();

private:
    void writeOut();
    void close();
    bool nameHoldsMine() const;

    int m_fd = -1;
    QString m_path;
    QByteArray m_buffer;
    qint64 m_written = 0;     // bytes written to the file
    qint64 m_writtenBack = 0; // of which sent on their way to disk
    bool m_committed = false;
};
