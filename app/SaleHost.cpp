/*
 * Answers the cashier module's questions by forwarding each call to one of four borrowed modules.
 * Nothing is cached here, so each answer is asked for anew, and those modules must outlive this
 * object.
 */
#include "SaleHost.h"

#include "UserRights.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "shell/desk/TDM_Thread.h"

namespace quellix {

QDateTime SaleHost::Now() { return m_sys.GetNow(); }

// An ID that does not convert to a number comes out as 0.
int SaleHost::UserID() { return m_sys.User().ID().toInt(); }

QString SaleHost::UserName() { return m_sys.User().Name(); }

bool SaleHost::HasRight(const QString &right) { return UserHoldsRight(m_sys, m_sysUser, right); }

int SaleHost::ShopID() { return m_sys.ShopID(); }

int SaleHost::StationID() { return m_common.GetCurrentStationID(); }

QString SaleHost::MakeNewCode(const QString &maxCodeSql, const QString &kind)
{
    return m_sys.MakeNewCode(maxCodeSql, kind);
}

void SaleHost::SetBusinessDayRule(const BusinessDayRule &rule) { m_sys.SetBusinessDayRule(rule); }

void SaleHost::AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end)
{
    m_thread.AddBackCalcTask(type, data, start, end);
}

void SaleHost::Log(const QString &text) { m_common.LogText(text); }

} // namespace quellix
