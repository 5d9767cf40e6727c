#pragma once

#include "cards/ServiceChargeRun.h"

#include <memory>

namespace quellix {

class CommonRemoteCallAdapter;
class MessagingModules;
class TDMSys;
class Tdm_DAO;
class Tdm_RemoteSvr;

// The service charges' neighbours over the run's modules: the remote module's
// generic call, the data access object's record under the system's database
// lock, the messaging modules' SMS client and the system module's shop name
// and business date.
class ServiceChargeNeighbours final : public IServiceChargeNeighbours
{
public:
    ServiceChargeNeighbours(Tdm_RemoteSvr &remote, CommonRemoteCallAdapter &waitingCall, Tdm_DAO &dao, TDMSys &sys,
                            MessagingModules &messaging)
        : m_remote(remote), m_waitingCall(waitingCall), m_dao(dao), m_sys(sys), m_messaging(messaging)
    {
    }

    QDomDocument RemoteCall(const QString &verb, const QString &params) override;
    int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                    QString &errorText) override;
    void AddRecord(int cardId, const QString &cardNo, const QString &cardType, const QString &memberName,
                   const QDate &chargeDate, double money, int detailId) override;
    void AcquireLock(const QString &tag) override;
    void ReleaseLock(const QString &tag) override;
    void SendSMS(const QString &mobile, const QString &text) override;
    QString ShopName() override;
    QDate BusinessDate() override;

private:
    Tdm_RemoteSvr &m_remote;
    CommonRemoteCallAdapter &m_waitingCall;
    Tdm_DAO &m_dao;
    TDMSys &m_sys;
    MessagingModules &m_messaging;
};

} // namespace quellix
