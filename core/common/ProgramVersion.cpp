/*
 * Turns a dotted version text into exactly four numbers and formats the build's own version from
 * them.
 */
#include "ProgramVersion.h"

#include <QStringList>

namespace quellix {

QList<int> ProgramVersion::Parts(const QString &versionText)
{
    const QStringList pieces = versionText.trimmed().split(QLatin1Char('.'));
    QList<int> parts;
    // Past the last piece value(i) is an empty string, which toInt reads as 0: "3.2" gives 3, 2,
    // 0, 0.
    for (int i = 0; i < 4; ++i)
        parts.append(pieces.value(i).trimmed().toInt());
    return parts;
}

QString ProgramVersion::GetVersionText()
{
    const QList<int> p = Parts(QStringLiteral(QUELLIX_VERSION));
    return QStringLiteral("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
}

} // namespace quellix
