/*
 * Hands the data access library's requests straight to the common services module, caching and
 * checking nothing; it holds only a reference, so that module must outlive it.
 */
#include "DaoCommonAdapter.h"

#include "core/common/Tdm_Common.h"

namespace quellix {

QDateTime DaoCommonAdapter::GetNow() { return m_common.GetNow(); }

QDate DaoCommonAdapter::GetBusinessDate(const QDateTime &moment) { return m_common.GetBusinessDate(moment); }

int DaoCommonAdapter::GetCurrentOptPersID() { return m_common.GetCurrentOptPersID(); }

int DaoCommonAdapter::GetCurrentStationID() { return m_common.GetCurrentStationID(); }

QString DaoCommonAdapter::GetRunParam(const QString &name, const QString &defaultValue)
{
    return m_common.GetRunParam(name, defaultValue);
}

const MemTable &DaoCommonAdapter::PayModeExtra() { return m_common.PayModeExtra(); }

void DaoCommonAdapter::LogText(const QString &text) { m_common.LogText(text); }

// The 2 is fixed here, as the interface gives callers no way to choose it.
void DaoCommonAdapter::LogRecord(const QString &text) { m_common.Log(text, 2); }

} // namespace quellix
