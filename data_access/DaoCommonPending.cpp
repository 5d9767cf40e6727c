/*
 * Each service defined here throws NotYetProvided instead of returning a default, so a caller
 * cannot go on with a made-up date, parameter or table.
 */
#include "DaoCommonPending.h"

#include "Exceptions.h"

namespace quellix {

QDateTime DaoCommonPending::GetNow()
{
    throw NotYetProvided();
}

QDate DaoCommonPending::GetBusinessDate(const QDateTime &)
{
    throw NotYetProvided();
}

QString DaoCommonPending::GetRunParam(const QString &, const QString &)
{
    throw NotYetProvided();
}

const MemTable &DaoCommonPending::PayModeExtra()
{
    throw NotYetProvided();
}

DaoCommonPending &DaoCommonPending::instance()
{
    static DaoCommonPending pending;
    return pending;
}

} // namespace quellix
