// A file's bytes, for tests that write fixtures and look at what was written.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

// The whole file; empty when it cannot be read (or is missing).
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `bytes` as the whole file (made or replaced); false unless every byte was written.
inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Writes a fixture and gives its path, for use inside an expression; a fixture that cannot be
// written ends the test program, since nothing after it would mean anything.
inline QString writtenFile(const QString &path, const QByteArray &bytes)
{
    if (!writeAll(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
