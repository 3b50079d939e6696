/*
 * Gives error numbers their fixed texts and throws them as VbError exceptions.
 * raiseFileSystemError only chooses a number from an errno value and leaves the throw to
 * raiseError, which builds the exception. The VbError constructor settles the text once, so
 * description() and what() carry the same words.
 */
#include "platform/vberror.h"

#include <cerrno>

QString vbErrorDescription(long number)
{
    switch (number) {
    case 3: return QStringLiteral("Return without GoSub");
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 70: return QStringLiteral("Permission denied");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    case 380: return QStringLiteral("Invalid property value");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 457: return QStringLiteral("This key is already associated with an element of this collection");
    case 32755: return QStringLiteral("Cancel was selected.");
    // Numbers outside the table share this text, so only the number tells them apart.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

// An empty description counts as none given and is replaced by the standard text of the number.
VbError::VbError(long number, QString description)
    : m_number(number), m_description(description.isEmpty() ? vbErrorDescription(number) : std::move(description))
{
    // what() returns a pointer into this member, so the bytes last as long as the exception does.
    m_what = m_description.toUtf8();
}

void raiseError(long number, const QString &description) { throw VbError(number, description); }

void raiseFileSystemError(int errnoValue, bool isFile)
{
    // The groups need no break: raiseError throws and never returns. isFile matters only to the
    // first group, where a missing name is either a file or a folder.
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR: raiseError(isFile ? vberr::FileNotFound : vberr::PathNotFound);
    case EEXIST:
    case ENOTEMPTY: raiseError(vberr::FileAlreadyExists);
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY: raiseError(vberr::PermissionDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: raiseError(vberr::DiskFull);
    case EIO: raiseError(vberr::DeviceIOError);
    default: raiseError(vberr::PathFileAccessError);
    }
}
