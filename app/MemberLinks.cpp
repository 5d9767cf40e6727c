/*
 * Passes the member layer's requests on to the system, data-access, SMS, remote and worker
 * modules, adapting types and argument order where the two sides differ. It holds nothing but
 * references taken at construction, so those modules must outlive it.
 */
#include "MemberLinks.h"

#include "DaoCommonAdapter.h"
#include "core/common/TDMSysWeb.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "remote/Tdm_RemoteSvr.h"
#include "shell/desk/TDM_Thread.h"

namespace quellix {

QDateTime MemberLinks::Now() { return m_sys.GetNow(); }
QDate MemberLinks::BusinessDate() { return m_sys.GetBusinessDate(); }
// Asks the data-access adapter, since the day wanted is that of a given moment; BusinessDate asks
// the system module instead.
QDate MemberLinks::BusinessDateOf(const QDateTime &moment) { return m_daoCommon.GetBusinessDate(moment); }
QString MemberLinks::RunParam(const QString &name, const QString &defaultValue)
{
    return m_sys.GetRunParameter(name, defaultValue);
}
// The system module keeps the ID as text; toInt yields 0 when that text is empty or not a number.
int MemberLinks::UserID() { return m_sys.User().ID().toInt(); }
int MemberLinks::StationID() { return m_daoCommon.GetCurrentStationID(); }

QString MemberLinks::ShopName() { return m_sys.GetShopName(); }
QString MemberLinks::ShopTel() { return m_sys.GetShopLinkTel(); }
QString MemberLinks::ShopAddress() { return m_sys.GetShopAddress(); }
QString MemberLinks::PayModeName(int payMode) { return m_sys.GetPayModeName(payMode); }

bool MemberLinks::SendSMS(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome,
                          double &charged)
{
    // The web client takes charged before outcome and interactive last, the reverse of this
    // interface's order.
    return m_web.SendSMS(mobiles, content, charged, outcome, interactive);
}
void MemberLinks::AddNotifySMSCount(int cardId, int amount) { m_dao.AddNotifySMSCount(cardId, amount); }
void MemberLinks::PostWeixinMessage(int sendKind, int id, const QString &content)
{
    m_remote.PostWeixinMessage(sendKind, id, content, false);
}

void MemberLinks::QueueBackCalc(int group, const QDate &date) { m_thread.QueueBackCalc(group, date); }
// The worker's queue is connected once the reports' back-calculation exists.
void MemberLinks::AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end)
{
    m_thread.AddBackCalcTask(type, data, start, end);
}

int MemberLinks::Purview(int functionId) { return int(m_sys.GetPurview(functionId)); }
int MemberLinks::UserPurview(int functionId, int userId)
{
    // Both IDs travel as decimal text, so function 310 is asked for as "310".
    return int(m_sys.CheckPurview(QString::number(functionId), QString::number(userId)));
}

} // namespace quellix
