#pragma once

#include <memory>

class QWidget;

namespace quellix {

class AvailableCardNeighbours;
class CardBillPrinter;
class CardIssueRules;
class CardListScreens;
class CardOperationNeighbours;
class CardOperationScreens;
class CardOperationSettings;
class CardStores;
class CardTypeNeighbours;
class CentConvertGiftExchange;
class CommonRemoteCallAdapter;
class DaoCommonAdapter;
class FingerprintEnroll;
class ICardOperationWindows;
class IGainMoneyCalculator;
class MemberModules;
class MessagingModules;
class ServiceChargeNeighbours;
class ServiceChargeRecords;
class TDMBillPrint;
class TDMSys;
class TDM_Employee;
class TDM_Sale;
class TDM_Thread;
class Tdm_AccountMgr;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class Tdm_UploadRecords;
class Tfm_DisposeWaitDlg;
class TdmSystemWin;
class WalletTradeDialogs;
struct CardIssueFormServices;
struct ServiceChargeFormServices;
struct ShellServices;

// The member cards of a run: the card types (308), the card dialog that
// issues new cards with their first deposit, the service-charge run (334)
// and its question after log-in, the card-operation window (deposit,
// withdrawal, loss, activation, change, return, password) with its
// commission split, points exchange and bill printing, and the card list
// (302, 803) with the gift catalogue and the account histories. Made once
// the members and the cashier's data module exist.
class CardModules
{
public:
    struct Neighbours
    {
        TDMSys &sys;
        Tdm_Common &common;
        DaoCommonAdapter &daoCommon;
        Tdm_DAO &dao;
        Tdm_UploadRecords &uploads;
        Tdm_RemoteSvr &remote;
        CommonRemoteCallAdapter &remoteCall;
        Tfm_DisposeWaitDlg &wait;
        TDM_Thread &thread;
        TDM_Sale &sale;
        Tdm_AccountMgr &accounts;
        // The wallet's payments of card issues and deposits.
        WalletTradeDialogs &wallet;
        MemberModules &members;
        TDMBillPrint &billPrint;
        const std::shared_ptr<FingerprintEnroll> &memberEnroll;
        ShellServices &shell;
        // The cashier's calculators of a commission split's money.
        IGainMoneyCalculator &gains;
        TdmSystemWin &systemWin;
        TDM_Employee &employee;
        // The service charges' SMS goes through its SMS client.
        MessagingModules &messaging;
    };
    explicit CardModules(const Neighbours &n);
    ~CardModules();
    CardModules(const CardModules &) = delete;
    CardModules &operator=(const CardModules &) = delete;

    // What the card dialog (new cards with their first deposit) is opened
    // with; the customer screens host its frame.
    const std::shared_ptr<CardIssueFormServices> &issueForms() const { return m_issueForms; }
    AvailableCardNeighbours &availableCards() { return *m_availableCards; }
    // What the service-charge question after log-in is asked with, and the
    // card windows whose password change the card-password prompt opens.
    const ServiceChargeFormServices &serviceCharges() const { return *m_serviceCharges; }
    ICardOperationWindows &operationWindows() { return *m_operationWindows; }
    // The card-account history; the cashier opens the same window.
    void ShowCardAccountHistory(int cardId, QWidget *parent);

private:
    void CreateOperationWindows(const Neighbours &n);
    void CreateCardList(const Neighbours &n);

    // Freed in the reverse of this order, as they were as members of the
    // program's module set.
    std::unique_ptr<ServiceChargeRecords> m_serviceChargeRecords;
    std::unique_ptr<ServiceChargeNeighbours> m_serviceChargeNeighbours;
    std::unique_ptr<ServiceChargeFormServices> m_serviceCharges;
    std::unique_ptr<CardStores> m_stores;
    std::unique_ptr<CardTypeNeighbours> m_typeNeighbours;
    std::unique_ptr<CardOperationSettings> m_operationSettings;
    std::unique_ptr<CardOperationScreens> m_operationScreens;
    std::unique_ptr<CardOperationNeighbours> m_operationNeighbours;
    std::shared_ptr<ICardOperationWindows> m_operationWindows;
    std::unique_ptr<CentConvertGiftExchange> m_giftExchange;
    std::unique_ptr<AvailableCardNeighbours> m_availableCards;
    std::unique_ptr<CardBillPrinter> m_billPrinter;
    std::shared_ptr<CardIssueFormServices> m_issueForms;
    std::unique_ptr<CardIssueRules> m_issueRules;
    std::unique_ptr<CardListScreens> m_listScreens;
};

} // namespace quellix
