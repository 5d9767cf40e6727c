#include "SaleHost.h"

#include "ProgramModules.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "shell/desk/TDM_Thread.h"

namespace quellix {

QDateTime SaleHost::Now() { return m_modules.sys->GetNow(); }

int SaleHost::UserID() { return m_modules.sys->User().ID().toInt(); }

QString SaleHost::UserName() { return m_modules.sys->User().Name(); }

bool SaleHost::HasRight(const QString &right) { return m_modules.UserHasRight(right); }

int SaleHost::ShopID() { return m_modules.sys->ShopID(); }

int SaleHost::StationID() { return m_modules.common->GetCurrentStationID(); }

QString SaleHost::MakeNewCode(const QString &maxCodeSql, const QString &kind)
{
    return m_modules.sys->MakeNewCode(maxCodeSql, kind);
}

void SaleHost::SetBusinessDayRule(const BusinessDayRule &rule) { m_modules.sys->SetBusinessDayRule(rule); }

void SaleHost::AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end)
{
    // The workers are made after the cashier's module; until then nothing is queued.
    if (TDM_Thread *thread = m_modules.thread.get(); thread)
        thread->AddBackCalcTask(type, data, start, end);
}

void SaleHost::Log(const QString &text) { m_modules.common->LogText(text); }

} // namespace quellix
