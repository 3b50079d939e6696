// The update server both programs talk to, and the names of the two programs in the program
// folder: the main program the utility replaces and the utility the main program starts.
#pragma once
#include <QString>

// The installed main program, replaced by the update utility (in the program folder).
inline const QString kUpdatedProgramName = QStringLiteral("Kalvet");
// The update utility, started by the main program's hand-over (in the program folder).
inline const QString kUpdateUtilityName = QStringLiteral("KalvetPatchwell");

// Fixed paths on the update server.
inline const QString kUpdateProgramPath = QStringLiteral("/patchwell/kalvet/Kalvet.exe");
inline const QString kUpdateVersionPath = QStringLiteral("/patchwell/kalvet/newVersion.txt");
inline const QString kUpdateVersionFilesPath = QStringLiteral("/patchwell/kalvet/newVersionFiles.txt");
// The publisher's Ed25519 signature of newVersionFiles.txt, in base64 on one line.
inline const QString kUpdateSignaturePath = QStringLiteral("/patchwell/kalvet/newVersionFiles.txt.sig");

// Used when config.ini names no host.
inline const QString kDefaultUpdateHost = QStringLiteral("update.kalvet.example");

// The host of the update server: key UpdateHost of section Settings of config.ini in the
// program folder, read only; kDefaultUpdateHost when the file or the key is missing or empty.
// It may carry a port ("127.0.0.1:8080") and a scheme ("https://host"); without a scheme the
// server is reached over http.
QString UpdateHost();

// The full URL of a path on the update server ("http://host/patchwell/...").
QString UpdateURL(const QString &path);

// The publisher's public key that signs the list of an update's files: key UpdatePublicKey of
// section Settings of config.ini in the program folder, the raw 32-byte Ed25519 key in base64;
// "" when the file or the key is missing or empty.
QString UpdatePublicKey();
