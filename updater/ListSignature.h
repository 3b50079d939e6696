// The publisher's signature of an update's list of files: Ed25519 (RFC 8032) over the list's
// exact bytes, checked against the public key the user put in config.ini.
#pragma once
#include <QByteArray>
#include <QString>

enum class SignatureCheck {
    Valid,
    NotSigned,   // the signature does not verify with this key (a changed list, another key)
    BadKey,      // the key is not 32 bytes of base64
    BadSignature // the signature text is not 64 bytes of base64
};

// The raw 32-byte key from its base64 text; empty when it is not one.
QByteArray DecodePublicKey(const QString &base64);

// Checks `signatureText` (base64, surrounding blanks and line ends ignored) over `list`.
SignatureCheck VerifyListSignature(const QByteArray &list, const QByteArray &signatureText, const QString &publicKey);
