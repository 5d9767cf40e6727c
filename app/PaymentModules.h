#pragma once

#include "payment/CardSpecifyPayModel.h"
#include "payment/ui/PayFormServices.h"
#include "payment/wallet/Tdm_Alipay.h"
#include "payment/wallet/ui/Tfm_AlipayTradeRecords.h"

namespace quellix {

class RemoteSvrPush;
class TDMSys;
struct ShellServices;
class Tdm_AccountMgr;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class WalletTradeDialogs;

// The consent to give a trade back from the trade lists: a user who may
// void cashier bills, as voiding a bill takes.
class WalletVoidConsent final : public Tfm_AlipayTradeRecords::IAuthorize
{
public:
    WalletVoidConsent(const ShellServices &shell, TDMSys &sys) : m_shell(shell), m_sys(sys) {}
    bool Authorize(QWidget *parent) override;

private:
    const ShellServices &m_shell;
    TDMSys &m_sys;
};

// The wallet module's handles and run parameters in the common services,
// and its subscription to the shop's notifications on the push client.
class WalletContext final : public Tdm_Alipay::IContext
{
public:
    WalletContext(Tdm_Common &common, RemoteSvrPush &push) : m_common(common), m_push(push) {}

    int NextNotifyHandle() override;
    QString GetRunParam(const QString &name, const QString &defaultValue) override;
    void SetRunParam(const QString &name, const QString &value) override;
    void SubscribeToShopNotify(Tdm_Alipay &alipay, bool subscribe) override;

private:
    Tdm_Common &m_common;
    RemoteSvrPush &m_push;
};

// The payment dialogs' interfaces over the system, common, data-access,
// remote and card-account modules and the wallet's trade dialogs.
class PayFormServicesAdapter final : public IMemberCreditAccounts,
                                     public IPayMemberLookUp,
                                     public IPayWalletTrades,
                                     public IPaySystem,
                                     public ICardSpecifyPayCard,
                                     public ICardSpecifyPayShop
{
public:
    PayFormServicesAdapter(TDMSys &sys, Tdm_Common &common, Tdm_DAO &dao, Tdm_RemoteSvr &remote, Tdm_AccountMgr &accounts,
                           WalletTradeDialogs &wallet)
        : m_sys(sys), m_common(common), m_dao(dao), m_remote(remote), m_accounts(accounts), m_wallet(wallet)
    {
    }
    QString AccountDetails(int member) override;
    int BackMoney(int member, const QString &code, const QString &payModes, int payMode, double money,
                  const QDate &billDate) override;
    void EnsureAccount(int member) override;
    QString NewRepayBillCode() override;
    void RepayPayModes(PickList &list, bool alipayWhole, bool weChatWhole) override;
    int MemberTotal(const QString &lookUp) override;
    QString MemberPage(const QString &lookUp, int first, int rows) override;
    bool CanFindByFingerprint() override;
    int MemberByFingerprint(QWidget *) override;
    int Charge(int kind, double money, double beforePreferent, bool coupons, QWidget *parent) override;
    void Refund(int tradeId, int, QWidget *parent) override;
    void Link(int tradeId, int billKind, int billId) override;
    QString RunParam(const QString &name, const QString &defaultValue) override;
    QDate BusinessToday() override;
    QDateTime Now() override;
    QString SysInfo(const QString &key) override;
    QDomDocument PackageSet(int card) override;
    QDomDocument ExtraAccounts(int card) override;
    QDomDocument TimeItems(int card) override;
    QString PackageName(int packageItem) override;
    void ServiceCategories(PickList &list) override;
    void ProductCategories(PickList &list) override;
    bool ItemInfo(int item, QString &name, int &itemType, QString &unit) override;
    QList<ExtraAccountPayableItem> PayableItems(int accountCate, int category) override;
    void ExtraAccountItemPrice(int priceCate, int accountCate, int item, double &price, double &discount) override;
    QString GetRunParam(const QString &name, const QString &defaultValue) override;
    void SetRunParam(const QString &name, const QString &value) override;

private:
    TDMSys &m_sys;
    Tdm_Common &m_common;
    Tdm_DAO &m_dao;
    Tdm_RemoteSvr &m_remote;
    Tdm_AccountMgr &m_accounts;
    WalletTradeDialogs &m_wallet;
};

// The payment dialogs of a run (the credit repayment, the member choice,
// the wallet trades, the package-card item payment), made once the
// card-account client and the wallet exist, before the member windows and
// the cashier that open them.
class PaymentModules
{
public:
    // The cashier's pay bar opens its member choice over these dialogs'
    // services from the moment they exist until they go.
    PaymentModules(TDMSys &sys, Tdm_Common &common, Tdm_DAO &dao, Tdm_RemoteSvr &remote, Tdm_AccountMgr &accounts,
                   WalletTradeDialogs &wallet);
    ~PaymentModules();
    PaymentModules(const PaymentModules &) = delete;
    PaymentModules &operator=(const PaymentModules &) = delete;

    // What the payment dialogs are opened with.
    PayFormServices Forms();
    // The package-card item payment's card and shop.
    CardSpecifyPayServices CardSpecifyServices() { return {m_adapter, m_adapter}; }

private:
    PayFormServicesAdapter m_adapter;
    const PayFormServices m_forms;
};

} // namespace quellix
