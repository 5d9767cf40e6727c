#pragma once

#include "cards/CardOperationServices.h"
#include "chain_accounts/AvailableCardAccountBalance.h"
#include "cards/CentConvertGiftExchange.h"
#include "cards/ICardManageContext.h"
#include "cards/ui/TfmCardAccountHistory.h"

namespace quellix {

class DaoCommonAdapter;
class CommonRemoteCallAdapter;
class Tdm_UploadRecords;
class TDMSys;
class TDM_Sale;
class TDM_Thread;
class Tdm_AccountMgr;
class Tdm_DAO;
class WalletTradeDialogs;

// The card operations' neighbours as the program has them: the system
// module's clock, parameters and user, the business day of the shop, the
// background thread's recalculation queue, the cashier's commission
// look-up switches, the wallet's face-to-face payments, the card-account
// client's cancelling of a points deduction and its account history.
class CardOperationNeighbours : public ICardManageContext,
                                public ICardFaceToFacePay,
                                public ICardOperateGainRules,
                                public ICentConvertContext,
                                public TfmCardAccountHistory::INeighbours
{
public:
    CardOperationNeighbours(TDMSys &sys, DaoCommonAdapter &common, TDM_Thread &thread, TDM_Sale &sale,
                            Tdm_AccountMgr &accounts, Tdm_DAO &dao, WalletTradeDialogs &wallet);

    // ICardManageContext
    QDateTime Now() override;
    QDate BusinessDate(const QDateTime &moment) override;
    QString RunParam(const QString &name, const QString &defaultValue) override;
    bool ToHalfWidth() override;
    void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) override;
    void QueueBackCalc(int group, const QDate &date) override;

    // ICardFaceToFacePay: the wallet's trade dialogs.
    QString Pay(int kind, double amount) override;
    void Refund(const QString &trade) override;
    void LinkTrade(const QString &trade, int billId) override;

    // ICardOperateGainRules
    GainLookUp LookUp() override;

    // ICentConvertContext (Now above)
    int UserID() override;
    QString UserName() override;
    void CancelCentDeduct(int detailId, const QString &bookingKey) override;

    // TfmCardAccountHistory::INeighbours
    QDomDocument AccountCateInfoSet(int cardId) override;
    QDomDocument AccountDetails(int accountId) override;
    QDate Today() override;

private:
    TDMSys &m_sys;
    DaoCommonAdapter &m_common;
    TDM_Thread &m_thread;
    TDM_Sale &m_sale;
    Tdm_AccountMgr &m_accounts;
    Tdm_DAO &m_dao;
    WalletTradeDialogs &m_wallet;
};

// The package card's balance and time-item moves over the run's modules:
// the generic call behind the wait dialog, the card-account client and the
// upload queue.
class AvailableCardNeighbours final : public AvailableCardAccountBalance::INeighbours
{
public:
    AvailableCardNeighbours(CommonRemoteCallAdapter &waitingCall, Tdm_AccountMgr &accounts, Tdm_UploadRecords &uploads,
                            TDMSys &sys)
        : m_waitingCall(waitingCall), m_accounts(accounts), m_uploads(uploads), m_sys(sys)
    {
    }

    QDomDocument RemoteCall(const QString &verb, const QString &params) override;
    void MoveTimeItems(int cardId, const QStringList &lines) override;
    int UploadItem(int itemId) override;
    QDate BusinessDate() override;
    QDate Today() override;

private:
    CommonRemoteCallAdapter &m_waitingCall;
    Tdm_AccountMgr &m_accounts;
    Tdm_UploadRecords &m_uploads;
    TDMSys &m_sys;
};

} // namespace quellix
