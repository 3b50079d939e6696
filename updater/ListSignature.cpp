/*
 * Checks an Ed25519 signature over the raw bytes of the list with OpenSSL. The key and the
 * signature text first pass the same strict base64 decoder and a length check, and a step that
 * fails never yields Valid.
 */
#include "updater/ListSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace {
constexpr qsizetype kKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;

QByteArray decodeBase64(const QByteArray &text)
{
    // Surrounding blanks are trimmed first because the strict option gives up at any character
    // outside the alphabet, even a final line end. A failed decode gives an empty array, which the
    // callers' length checks turn away.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}
} // namespace

QByteArray DecodePublicKey(const QString &base64)
{
    const QByteArray key = decodeBase64(base64.toLatin1());
    return key.size() == kKeyBytes ? key : QByteArray();
}

SignatureCheck VerifyListSignature(const QByteArray &list, const QByteArray &signatureText, const QString &publicKey)
{
    const QByteArray key = DecodePublicKey(publicKey);
    if (key.isEmpty())
        return SignatureCheck::BadKey;
    const QByteArray signature = decodeBase64(signatureText);
    if (signature.size() != kSignatureBytes)
        return SignatureCheck::BadSignature;

    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                                    size_t(key.size())),
        &EVP_PKEY_free);
    if (!pkey)
        return SignatureCheck::BadKey;
    // If the context cannot be allocated, the chain below stops at the null pointer and the result
    // is NotSigned.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signs the message itself: no separate digest.
    const bool valid =
        ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1
        && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(list.constData()),
                            size_t(list.size()))
               == 1;
    return valid ? SignatureCheck::Valid : SignatureCheck::NotSigned;
}
