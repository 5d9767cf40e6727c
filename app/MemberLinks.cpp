#include "MemberLinks.h"

#include "DaoCommonAdapter.h"
#include "ProgramModules.h"
#include "core/common/TDMSysWeb.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "remote/Tdm_RemoteSvr.h"
#include "shell/desk/TDM_Thread.h"

namespace quellix {

QDateTime MemberLinks::Now() { return m_m.sys->GetNow(); }
QDate MemberLinks::BusinessDate() { return m_m.sys->GetBusinessDate(); }
QDate MemberLinks::BusinessDateOf(const QDateTime &moment) { return m_m.daoCommon->GetBusinessDate(moment); }
QString MemberLinks::RunParam(const QString &name, const QString &defaultValue)
{
    return m_m.sys->GetRunParameter(name, defaultValue);
}
int MemberLinks::UserID() { return m_m.sys->User().ID().toInt(); }
int MemberLinks::StationID() { return m_m.daoCommon->GetCurrentStationID(); }

QString MemberLinks::ShopName() { return m_m.sys->GetShopName(); }
QString MemberLinks::ShopTel() { return m_m.sys->GetShopLinkTel(); }
QString MemberLinks::ShopAddress() { return m_m.sys->GetShopAddress(); }
QString MemberLinks::PayModeName(int payMode) { return m_m.sys->GetPayModeName(payMode); }

bool MemberLinks::SendSMS(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome,
                          double &charged)
{
    return m_m.web->SendSMS(mobiles, content, charged, outcome, interactive);
}
void MemberLinks::AddNotifySMSCount(int cardId, int amount) { m_m.dao->AddNotifySMSCount(cardId, amount); }
void MemberLinks::PostWeixinMessage(int sendKind, int id, const QString &content)
{
    m_m.remote->PostWeixinMessage(sendKind, id, content, false);
}

void MemberLinks::QueueBackCalc(int group, const QDate &date) { m_m.thread->QueueBackCalc(group, date); }
// The worker's queue is connected once the reports' back-calculation exists.
void MemberLinks::AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end)
{
    m_m.thread->AddBackCalcTask(type, data, start, end);
}

int MemberLinks::Purview(int functionId) { return int(m_m.sys->GetPurview(functionId)); }
int MemberLinks::UserPurview(int functionId, int userId)
{
    return int(m_m.sys->CheckPurview(QString::number(functionId), QString::number(userId)));
}

} // namespace quellix
