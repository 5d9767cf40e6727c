#pragma once

#include <QByteArray>
#include <QString>

namespace quellix {

// One upgrade information file (upgrade.inf) as the version server hands it
// out: lines of name=value, an optional [Upgrade] section title, "#" or ";"
// comments.
//
//   Version=5.2.0.18      the version the package brings (shown and logged)
//   Number=18             compared with the upgrader's own number
//   Package=Quellix-5.2.0.18.zip   the package, relative to the file or a full http(s) address
//   Size=<bytes>          of the package
//   SHA256=<64 hexadecimal digits> of the package
//   Signature=<base64>    Ed25519 over SignedText(), by the makers' signing key
//
// The digest travels with the package from the same server, so on its own it
// proves nothing against someone who can change the traffic: only a valid
// signature under the public key the program holds makes the file trusted.
struct UpgradeInfo
{
    QString version;
    int number = 0;
    QString package;
    qint64 size = -1;
    QByteArray sha256;      // 32 bytes
    QByteArray signature;   // 64 bytes, empty when the file has none

    // Raises quellix::Exception "升级信息文件有误" with what is wrong.
    static UpgradeInfo Parse(const QByteArray &text);
    // The file as the server hands it out (the signature included when set).
    QByteArray ToText() const;
    // The package's address: relative to the information file, which must be
    // an http or https address; another scheme raises.
    QString PackageUrl(const QString &infoFileUrl) const;

    // What the signature covers: every value the program acts on before it
    // has the package (version, number, size and digest).
    QByteArray SignedText() const;
    // Raises with the system's text when the file is unsigned, the signature
    // does not match `publicKey` (32 bytes), or the key itself is unusable.
    void Verify(const QByteArray &publicKey) const;
    // Signs with an Ed25519 secret key of 64 bytes (the signing tool's side).
    void Sign(const QByteArray &secretKey);
    // Size and digest of a package file; raises when it cannot be read.
    void DescribePackage(const QString &packageFile);

    // A new Ed25519 key pair: the 64-byte secret key, whose last 32 bytes are
    // the public key.
    static QByteArray NewSecretKey();
    static QByteArray PublicKeyOf(const QByteArray &secretKey);
};

} // namespace quellix
