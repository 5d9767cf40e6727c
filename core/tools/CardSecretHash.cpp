/*
 * Checks a typed secret according to the form of the stored value: PasswordHash judges its own
 * form, the "s1$" form is recomputed from its salt, and anything else is compared as plain text.
 * Make produces only the PasswordHash form, so NeedsRehash turns false once a value has been
 * replaced.
 */
#include "CardSecretHash.h"

#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QStringList>

namespace quellix {

namespace {

const QString kFastPrefix = QStringLiteral("s1$");

// Exactly two "$" guarantee three parts after the split in Matches, so parts 1 and 2 exist there.
bool isFastHash(const QString &stored) { return stored.startsWith(kFastPrefix) && stored.count(QLatin1Char('$')) == 2; }

QString fastDigest(const QString &salt, const QString &secret)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt.toLatin1());
    hash.addData(QByteArrayView(":"));
    hash.addData(secret.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QString CardSecretHash::Make(const QString &secret) { return PasswordHash::Make(secret); }

bool CardSecretHash::IsHash(const QString &stored) { return PasswordHash::IsHash(stored) || isFastHash(stored); }

bool CardSecretHash::Matches(const QString &stored, const QString &secret)
{
    if (PasswordHash::IsHash(stored))
        return PasswordHash::Matches(stored, secret);
    if (!isFastHash(stored))
        return stored == secret;
    if (secret.isEmpty())
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    return fastDigest(parts.at(1), secret) == parts.at(2);
}

bool CardSecretHash::NeedsRehash(const QString &stored) { return !stored.isEmpty() && !PasswordHash::IsHash(stored); }

} // namespace quellix
