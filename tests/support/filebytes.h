// A file's bytes, for tests that look at what was written.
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
