/*
 * Refuses both numbering calls by throwing before anything is changed; callers share the one
 * object instance() builds on first use.
 */
#include "SaleClearingPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

QString SaleClearingPending::GetLastAddCode() { throw NotYetProvided(); }
void SaleClearingPending::SetBillNumberingBase(const QString &, const QString &, const QDateTime &)
{
    throw NotYetProvided();
}

SaleClearingPending &SaleClearingPending::instance()
{
    static SaleClearingPending pending;
    return pending;
}

} // namespace quellix
