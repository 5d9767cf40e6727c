#include "UpgradeInfo.h"

#include "Exceptions.h"

#include <QStringList>
#include <QUrl>

namespace quellix {

namespace {
[[noreturn]] void bad(const QString &what)
{
    throw Exception(QStringLiteral("升级信息文件有误: %1").arg(what));
}
} // namespace

UpgradeInfo UpgradeInfo::Parse(const QByteArray &text)
{
    UpgradeInfo info;
    bool haveNumber = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (name.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0)
            info.version = value;
        else if (name.compare(QLatin1String("Number"), Qt::CaseInsensitive) == 0) {
            info.number = value.toInt(&haveNumber);
            if (!haveNumber)
                bad(QStringLiteral("Number"));
        } else if (name.compare(QLatin1String("Package"), Qt::CaseInsensitive) == 0)
            info.package = value;
        else if (name.compare(QLatin1String("SHA256"), Qt::CaseInsensitive) == 0) {
            const QByteArray digest = QByteArray::fromHex(value.toLatin1());
            if (value.size() != 64 || digest.size() != 32)
                bad(QStringLiteral("SHA256"));
            info.sha256 = digest;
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

QString UpgradeInfo::PackageUrl(const QString &infoFileUrl) const
{
    const QUrl resolved = QUrl(infoFileUrl).resolved(QUrl(package));
    const QString scheme = resolved.scheme().toLower();
    if (!resolved.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        resolved.host().isEmpty())
        bad(QStringLiteral("Package"));
    return resolved.toString();
}

} // namespace quellix
