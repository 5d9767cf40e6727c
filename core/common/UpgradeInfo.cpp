/*
 * Turns upgrade information text into checked fields and back, and binds those fields to an
 * Ed25519 signature through libsodium. Publishing runs DescribePackage, Sign and ToText in that
 * order, because the signature covers the size and digest. Receiving runs Parse, which checks form
 * alone, then Verify for the signature and PackageUrl for the address. Problems are raised as
 * Exception.
 */
#include "UpgradeInfo.h"

#include "core/tools/Exceptions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <sodium.h>

namespace quellix {

namespace {

[[noreturn]] void bad(const QString &what)
{
    throw Exception(QStringLiteral("升级信息文件有误: %1").arg(what));
}

// sodium_init gives 1 when the library is already set up, so repeated calls are harmless; a
// negative result alone means failure.
void initSodium()
{
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("加密库初始化失败"));
}

} // namespace

UpgradeInfo UpgradeInfo::Parse(const QByteArray &text)
{
    UpgradeInfo info;
    bool haveNumber = false;
    // Trimming also drops the CR of CRLF files. Unknown names are passed over, and when a name is
    // repeated the last line wins.
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        // Split at the first '=' alone, so the '=' padding that may end a base64 signature stays
        // in the value.
        const QString value = line.mid(eq + 1).trimmed();
        auto is = [&name](const char *key) { return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; };
        if (is("Version"))
            info.version = value;
        else if (is("Number")) {
            info.number = value.toInt(&haveNumber);
            if (!haveNumber)
                bad(QStringLiteral("Number"));
        } else if (is("Package"))
            info.package = value;
        else if (is("Size")) {
            bool ok = false;
            // A missing Size line leaves the default -1, which Parse lets through and Verify
            // refuses.
            info.size = value.toLongLong(&ok);
            if (!ok || info.size < 0)
                bad(QStringLiteral("Size"));
        } else if (is("SHA256")) {
            const QByteArray digest = QByteArray::fromHex(value.toLatin1());
            if (value.size() != 64 || digest.size() != 32)
                bad(QStringLiteral("SHA256"));
            info.sha256 = digest;
        } else if (is("Signature")) {
            // An empty "Signature=" decodes to 0 bytes and raises here, while a file with no such
            // line parses and is refused later by Verify.
            const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || (*decoded).size() != crypto_sign_BYTES)
                bad(QStringLiteral("Signature"));
            info.signature = *decoded;
        }
    }
    if (!haveNumber)
        bad(QStringLiteral("Number"));
    if (info.package.isEmpty())
        bad(QStringLiteral("Package"));
    if (info.sha256.isEmpty())
        bad(QStringLiteral("SHA256"));
    return info;
}

QByteArray UpgradeInfo::ToText() const
{
    QByteArray text = "[Upgrade]\nVersion=" + version.toUtf8() + "\nNumber=" + QByteArray::number(number) +
                      "\nPackage=" + package.toUtf8() + "\nSize=" + QByteArray::number(size) +
                      "\nSHA256=" + sha256.toHex() + "\n";
    // An unsigned file must omit the line, since Parse refuses an empty signature.
    if (!signature.isEmpty())
        text += "Signature=" + signature.toBase64() + "\n";
    return text;
}

QString UpgradeInfo::PackageUrl(const QString &infoFileUrl) const
{
    // A bare name replaces the last part of the information file's path: "p.zip" beside
    // "/up/upgrade.inf" becomes "/up/p.zip". A full address replaces everything, so the scheme and
    // host are checked after resolving.
    const QUrl resolved = QUrl(infoFileUrl).resolved(QUrl(package));
    const QString scheme = resolved.scheme().toLower();
    if (!resolved.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        resolved.host().isEmpty())
        bad(QStringLiteral("Package"));
    return resolved.toString();
}

// Sign and Verify both build their message here, so changing a single byte of the layout
// invalidates signatures already issued.
QByteArray UpgradeInfo::SignedText() const
{
    // One fixed layout with a title of its own, so a signature made for
    // anything else can never pass for upgrade information.
    return "Quellix upgrade information 1\nVersion=" + version.toUtf8() + "\nNumber=" + QByteArray::number(number) +
           "\nSize=" + QByteArray::number(size) + "\nSHA256=" + sha256.toHex() + "\n";
}

void UpgradeInfo::Verify(const QByteArray &publicKey) const
{
    initSodium();
    // libsodium takes the key as a bare pointer without a length, so the size must be checked
    // before the call.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        throw Exception(QStringLiteral("升级公钥设置有误，不能检查升级信息"));
    if (signature.isEmpty())
        throw Exception(QStringLiteral("升级信息没有签名，已拒绝升级"));
    const QByteArray message = SignedText();
    // The two size tests come first so that a missing Size (-1) is refused and the verifier, which
    // reads exactly crypto_sign_BYTES, is not reached with a shorter signature.
    if (size < 0 || signature.size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(message.constData()),
                                    static_cast<unsigned long long>(message.size()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        throw Exception(QStringLiteral("升级信息的签名不正确，已拒绝升级"));
}

// Call this once the version, number, size and digest are final; any earlier signature is
// replaced.
void UpgradeInfo::Sign(const QByteArray &secretKey)
{
    initSodium();
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw Exception(QStringLiteral("签名密钥有误"));
    const QByteArray message = SignedText();
    QByteArray out(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(out.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    signature = out;
}

void UpgradeInfo::DescribePackage(const QString &packageFile)
{
    QFile in(packageFile);
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("无法读取升级包 %1: %2").arg(packageFile, in.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file through the device in pieces, so a large package is not held in memory. On
    // failure the old digest and size stay.
    if (!hash.addData(&in))
        throw Exception(QStringLiteral("无法读取升级包 %1: %2").arg(packageFile, in.errorString()));
    sha256 = hash.result();
    size = in.size();
}

QByteArray UpgradeInfo::NewSecretKey()
{
    initSodium();
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
    return secretKey;
}

// No sodium set-up is needed, as this just copies the key's tail.
QByteArray UpgradeInfo::PublicKeyOf(const QByteArray &secretKey)
{
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw Exception(QStringLiteral("签名密钥有误"));
    return secretKey.right(crypto_sign_PUBLICKEYBYTES);
}

} // namespace quellix
