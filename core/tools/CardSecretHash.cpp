#include "CardSecretHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace quellix {

namespace {

const QString kPrefix = QStringLiteral("s1$");

QString digest(const QString &salt, const QString &secret)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt.toLatin1());
    hash.addData(QByteArrayView(":"));
    hash.addData(secret.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QString CardSecretHash::Make(const QString &secret)
{
    if (secret.isEmpty())
        return QString();
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), int(salt.size() / sizeof(quint32)));
    const QString saltHex = QString::fromLatin1(salt.toHex());
    return kPrefix + saltHex + QLatin1Char('$') + digest(saltHex, secret);
}

bool CardSecretHash::IsHash(const QString &stored)
{
    return stored.startsWith(kPrefix) && stored.count(QLatin1Char('$')) == 2;
}

bool CardSecretHash::Matches(const QString &stored, const QString &secret)
{
    if (!IsHash(stored))
        return stored == secret;
    if (secret.isEmpty())
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    return digest(parts.at(1), secret) == parts.at(2);
}

} // namespace quellix
