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
//   SHA256=<64 hexadecimal digits> of the package
struct UpgradeInfo
{
    QString version;
    int number = 0;
    QString package;
    QByteArray sha256;   // 32 bytes

    // Raises quellix::Exception "升级信息文件有误" with what is wrong.
    static UpgradeInfo Parse(const QByteArray &text);
    // The package's address: relative to the information file, which must be
    // an http or https address; another scheme raises.
    QString PackageUrl(const QString &infoFileUrl) const;
};

} // namespace quellix
