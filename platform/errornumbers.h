// The error numbers the program raises and tests for, by name; the user sees the numbers (and the
// standard texts vbErrorDescription gives them) as they stand.
#pragma once

namespace vberr {
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long OutOfMemory = 7;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long FileNotFound = 53;
constexpr long DeviceIOError = 57;
constexpr long FileAlreadyExists = 58;
constexpr long DiskFull = 61;
constexpr long PermissionDenied = 70;
constexpr long PathFileAccessError = 75;
constexpr long PathNotFound = 76;
constexpr long ObjectNotSet = 91; // "Object variable or With block variable not set"
constexpr long InvalidPropertyValue = 380;
constexpr long ObjectDoesNotSupport = 438;
constexpr long KeyAlreadyAssociated = 457;
constexpr long InvalidPicture = 481;
// The database layer's: no current row (BOF or EOF), and a closed connection or row set.
constexpr long NoCurrentRecord = 3021;
constexpr long ObjectClosed = 3704;
// A collection of the common controls has no element with the key asked for.
constexpr long ElementNotFound = 35601;
// A file dialog closed with Cancel while its CancelError is on.
constexpr long CancelSelected = 32755;
} // namespace vberr
