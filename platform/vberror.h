// Errors as the program's procedures raise and trap them: a number and a description.
#pragma once
#include "platform/errornumbers.h"

#include <QString>
#include <exception>

// The standard description text of an error number ("Overflow", "Type mismatch", ...).
QString vbErrorDescription(long number);

class VbError : public std::exception {
public:
    explicit VbError(long number, QString description = QString());
    long number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_description;
    QByteArray m_what;
};

// Raises error `number` with its standard description unless one is given.
[[noreturn]] void raiseError(long number, const QString &description = QString());

// Raises the error a failed file-system call stands for, from its errno value: "Disk full"
// when the disk or the quota is full, "Permission denied", "File not found" (or "Path not
// found" when the call was about a folder, isFile False), "File already exists", "Device I/O
// error", otherwise "Path/File access error".
[[noreturn]] void raiseFileSystemError(int errnoValue, bool isFile = true);
