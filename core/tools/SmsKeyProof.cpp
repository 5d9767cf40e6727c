/*
 * Builds an HMAC-SHA256 proof over a token, and checks a given proof by building it again and
 * comparing.
 */
#include "SmsKeyProof.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <sodium.h>

namespace quellix {

QString SmsKeyProof::CanonicalKey(const QString &given)
{
    return given.trimmed().toUpper();
}

// The key is used as given, so both sides must pass the same canonical form.
QString SmsKeyProof::Make(const QString &key, const QString &token)
{
    if (key.isEmpty() || token.isEmpty())
        return QString();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(token.toUtf8(), key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool SmsKeyProof::Matches(const QString &key, const QString &token, const QString &proof)
{
    const QByteArray expected = Make(key, token).toLatin1();
    const QByteArray given = proof.trimmed().toLower().toLatin1();
    // Sizes are compared first, because sodium_memcmp reads the same number of bytes from both.
    return !expected.isEmpty() && given.size() == expected.size()
        && sodium_memcmp(given.constData(), expected.constData(), size_t(expected.size())) == 0;
}

} // namespace quellix
