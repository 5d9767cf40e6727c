#pragma once

#include "members/IMemberBillHeader.h"
#include "members/IMemberMessaging.h"
#include "members/IMemberRecalcQueue.h"
#include "members/IMemberRights.h"
#include "members/IMemberShopDay.h"

namespace quellix {

class DaoCommonAdapter;
class TDMSys;
class TDMSysWeb;
class TDM_Thread;
class Tdm_DAO;
class Tdm_RemoteSvr;

// What the member layer (the facade and the deposits) reaches of the rest of
// the program: the business day of the system module, the shop's bill
// header, the SMS client, the card's SMS count and the WeChat post, and the
// shell worker's recalculation queue, and the user's rights.
class MemberLinks : public IMemberShopDay,
                    public IMemberBillHeader,
                    public IMemberMessaging,
                    public IMemberRecalcQueue,
                    public IMemberRights
{
public:
    MemberLinks(TDMSys &sys, DaoCommonAdapter &daoCommon, TDMSysWeb &web, Tdm_DAO &dao, Tdm_RemoteSvr &remote,
                TDM_Thread &thread)
        : m_sys(sys), m_daoCommon(daoCommon), m_web(web), m_dao(dao), m_remote(remote), m_thread(thread)
    {
    }
    MemberLinks(const MemberLinks &) = delete;
    MemberLinks &operator=(const MemberLinks &) = delete;

    QDateTime Now() override;
    QDate BusinessDate() override;
    QDate BusinessDateOf(const QDateTime &moment) override;
    QString RunParam(const QString &name, const QString &defaultValue) override;
    int UserID() override;
    int StationID() override;

    QString ShopName() override;
    QString ShopTel() override;
    QString ShopAddress() override;
    QString PayModeName(int payMode) override;

    bool SendSMS(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome,
                 double &charged) override;
    void AddNotifySMSCount(int cardId, int amount) override;
    void PostWeixinMessage(int sendKind, int id, const QString &content) override;

    void QueueBackCalc(int group, const QDate &date) override;
    void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) override;

    int Purview(int functionId) override;
    int UserPurview(int functionId, int userId) override;

private:
    TDMSys &m_sys;
    DaoCommonAdapter &m_daoCommon;
    TDMSysWeb &m_web;
    Tdm_DAO &m_dao;
    Tdm_RemoteSvr &m_remote;
    TDM_Thread &m_thread;
};

} // namespace quellix
