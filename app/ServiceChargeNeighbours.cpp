/*
 * Lets a service charge run reach the server, the database and the SMS client without knowing
 * them. Remote calls exist in a direct form and in one that shows a wait text. The lock methods
 * only forward, so the run itself must release each tag it acquires.
 */
#include "ServiceChargeNeighbours.h"

#include "CommonRemoteCallAdapter.h"
#include "MessagingModules.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "messaging/Tdm_CSSMS.h"
#include "remote/Tdm_RemoteSvr.h"

namespace quellix {

QDomDocument ServiceChargeNeighbours::RemoteCall(const QString &verb, const QString &params)
{
    return m_remote.CommonRemoteCallSync(verb, params, false);
}

int ServiceChargeNeighbours::CallWaiting(const QString &verb, const QString &params, const QString &waitText,
                                         QDomDocument &reply, QString &errorText)
{
    return m_waitingCall.CallWaiting(verb, params, waitText, reply, errorText);
}

// The record takes a date with time, so the charge date becomes the first moment of that day,
// usually 00:00.
void ServiceChargeNeighbours::AddRecord(int cardId, const QString &cardNo, const QString &cardType,
                                        const QString &memberName, const QDate &chargeDate, double money, int detailId)
{
    m_dao.AddServiceChargeRecord(cardId, cardNo, cardType, memberName, chargeDate.startOfDay(), money, detailId);
}

void ServiceChargeNeighbours::AcquireLock(const QString &tag) { m_sys.DBLock().Acquire(tag); }

void ServiceChargeNeighbours::ReleaseLock(const QString &tag) { m_sys.DBLock().Release(tag); }

void ServiceChargeNeighbours::SendSMS(const QString &mobile, const QString &text)
{
    QStringList numbers{mobile};
    int sent = 0;
    int points = 0;
    // The sent and points figures are dropped here, so the caller is not told how many messages
    // went out.
    m_messaging.sms().SendSMS(QStringLiteral("MsgCate=2"), numbers, text, sent, points);
}

QString ServiceChargeNeighbours::ShopName() { return m_sys.GetShopName(); }

QDate ServiceChargeNeighbours::BusinessDate() { return m_sys.GetBusinessDate(); }

} // namespace quellix
