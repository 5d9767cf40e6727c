/*
 * Gathers every absent service before failing, so one exception names them all instead of only the
 * first.
 */
#include "RequiredServices.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void RequiredServices::Need(const QString &module, const QString &service, bool present)
{
    // Entries are not deduplicated: a service found missing at two calls is listed twice.
    if (!present)
        m_missing << module + QLatin1Char('(') + service + QLatin1Char(')');
}

QString RequiredServices::RefusalText() const
{
    if (m_missing.isEmpty())
        return QString();
    return QStringLiteral("程序运行所需的模块没有接入，程序不能启动：") + m_missing.join(QStringLiteral("、"));
}

void RequiredServices::Verify() const
{
    if (!m_missing.isEmpty())
        throw Exception(RefusalText());
}

} // namespace quellix
