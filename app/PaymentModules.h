#pragma once

#include "payment/CardSpecifyPayModel.h"
#include "payment/ui/PayFormServices.h"
#include "payment/wallet/Tdm_Alipay.h"
#include "payment/wallet/ui/Tfm_AlipayTradeRecords.h"

namespace quellix {

class ProgramModules;
class RemoteSvrPush;
class TDMSys;
struct ShellServices;
class Tdm_Common;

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

// The payment dialogs' interfaces over the run's modules; each method reads
// its module when called. The modules own it.
class PayFormServicesAdapter final : public IMemberCreditAccounts,
                                     public IPayMemberLookUp,
                                     public IPayWalletTrades,
                                     public IPaySystem,
                                     public ICardSpecifyPayCard,
                                     public ICardSpecifyPayShop
{
public:
    explicit PayFormServicesAdapter(ProgramModules &modules);
    // The package-card item payment's card and shop.
    CardSpecifyPayServices CardSpecifyServices();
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
    ProgramModules &m;
};

// The run's adapter, made on first use.
PayFormServicesAdapter &PayFormAdapter(ProgramModules &modules);

// The services the payment dialogs use, over the run's module graph; each
// reads its module when called, so the graph may still be growing.
PayFormServices MakePayFormServices(ProgramModules &modules);

} // namespace quellix
