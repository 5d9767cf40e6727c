/*
 * Joins base and path with one slash: "a/" and "/b" give "a/b"; a second slash stays.
 */
#include "Tvx_WebTools.h"

namespace quellix {

QString Tvx_WebTools::JoinUrl(const QString &base, const QString &path)
{
    QString b = base;
    QString p = path;
    if (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    if (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    return b + QLatin1Char('/') + p;
}

} // namespace quellix
