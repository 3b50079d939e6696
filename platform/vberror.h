// Errors as the program's procedures raise and trap them: a number and a description.
#pragma once
#include <QString>
#include <exception>

// Error numbers the program relies on.
namespace vberr {
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long OutOfMemory = 7;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long FileNotFound = 53;
constexpr long FileAlreadyExists = 58;
constexpr long DiskFull = 61;
constexpr long PermissionDenied = 70;
constexpr long PathNotFound = 76;
constexpr long InvalidPropertyValue = 380;
constexpr long ObjectDoesNotSupport = 438;
constexpr long KeyAlreadyAssociated = 457;
constexpr long CancelSelected = 32755;
} // namespace vberr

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
