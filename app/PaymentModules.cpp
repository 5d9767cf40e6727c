/*
 * Connects the payment dialogs and the wallet module to the modules that do the work. Nearly every
 * method forwards one call, and many add a fixed argument that the dialogs do not choose. One
 * adapter object stands behind all the dialog interfaces, and PaymentModules hands it out in
 * bundles. It also lends its bundle to the multi-payment window as the default for as long as it
 * lives, so the modules referred to must outlive it.
 */
#include "PaymentModules.h"

#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/data/MemTable.h"
#include "data_access/Tdm_DAO.h"
#include "devices/Tdm_Enroll.h"
#include "payment/ui/Tfm_CardSpecifyPay.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "payment/wallet/ui/WalletForms.h"
#include "remote/RemoteSvrPush.h"
#include "shell/TfrmInputPSW.h"
#include "remote/Tdm_RemoteSvr.h"

namespace quellix {

bool WalletVoidConsent::Authorize(QWidget *parent)
{
    // The password check captures the system module's pointer instead of this object. The user
    // number is turned into text for it, so user 7 is checked as "7".
    TDMSys *s = &m_sys;
    return TfrmInputPSW::Execute(
        m_shell, 1, 0, [s](int id, const QString &password) { return s->CheckUserPassword(QString::number(id), password); },
        0, QStringLiteral("管理员密码"), QStringLiteral("作废前台收银单据"), parent);
}

int WalletContext::NextNotifyHandle() { return m_common.NextNotifyHandleID(); }

QString WalletContext::GetRunParam(const QString &name, const QString &defaultValue)
{
    return m_common.GetRunParam(name, defaultValue);
}

// The value goes third: the second argument, which the wallet's interface does not have, is left
// empty.
void WalletContext::SetRunParam(const QString &name, const QString &value) { m_common.SetRunParam(name, QString(), value); }

void WalletContext::SubscribeToShopNotify(Tdm_Alipay &alipay, bool subscribe)
{
    // Both branches must name the same handler. Removal is by handler alone, so alipay is used
    // only when subscribing.
    if (subscribe)
        m_push.SubscribeToShopNotify(1, &alipay, &Tdm_Alipay::NotifyReceived);
    else
        m_push.UnsubscribeToShopNotify(&Tdm_Alipay::NotifyReceived);
}

QString PayFormServicesAdapter::AccountDetails(int member)
{
    return m_remote.MemberCredit_AccountDetails(member);
}

int PayFormServicesAdapter::BackMoney(int member, const QString &code, const QString &payModes, int payMode, double money,
                                      const QDate &billDate)
{
    // The fixed 0 sits between payModes and payMode. Next to another integer a swap would still
    // compile, so keep the order.
    return m_accounts.MemberCreditBackMoney(member, code, payModes, 0, payMode, money, billDate);
}

void PayFormServicesAdapter::EnsureAccount(int member)
{
    // Nothing is returned to the dialog: the call is made for its effect alone.
    m_dao.GetMemberCreditAccountId(member);
}

QString PayFormServicesAdapter::NewRepayBillCode()
{
    // The code comes back through the reference, so the dialog gets an empty string if the call
    // leaves it untouched.
    QString code;
    m_dao.GetNewCreditRepayBillCode(code);
    return code;
}

void PayFormServicesAdapter::RepayPayModes(PickList &list, bool alipayWhole, bool weChatWhole)
{
    m_dao.GetRepayPayModeList(list, alipayWhole, weChatWhole);
}

int PayFormServicesAdapter::MemberTotal(const QString &lookUp)
{
    // MemberPage passes the same leading 0 and look-up text. Change both together, or the total
    // would no longer match the rows the pages are cut from.
    return m_remote.GetMemberTotalRecordsByLookUp(0, lookUp);
}

QString PayFormServicesAdapter::MemberPage(const QString &lookUp, int first, int rows)
{
    return m_remote.GetMemberByLookUp(0, lookUp, first, rows);
}

// The member choice of credit offers no fingerprint search: hidden, and
// no member found by one.
bool PayFormServicesAdapter::CanFindByFingerprint()
{
    return false;
}

int PayFormServicesAdapter::MemberByFingerprint(QWidget *)
{
    return 0;
}

int PayFormServicesAdapter::Charge(int kind, double money, double beforePreferent, bool coupons, QWidget *parent)
{
    return m_wallet.Charge(kind, money, beforePreferent, coupons, parent);
}

// The kept trade's row tells its wallet.
void PayFormServicesAdapter::Refund(int tradeId, int, QWidget *parent)
{
    m_wallet.GiveBack(tradeId, parent);
}

void PayFormServicesAdapter::Link(int tradeId, int billKind, int billId)
{
    m_dao.BindTradeToBill(tradeId, billKind, billId);
}

QString PayFormServicesAdapter::RunParam(const QString &name, const QString &defaultValue)
{
    // This asks the system module directly, while the similarly named GetRunParam asks the common
    // module.
    return m_sys.GetRunParameter(name, defaultValue);
}

QDate PayFormServicesAdapter::BusinessToday()
{
    return m_common.GetBusinessToday();
}

QDateTime PayFormServicesAdapter::Now()
{
    return m_common.GetNow();
}

QString PayFormServicesAdapter::SysInfo(const QString &key)
{
    return m_common.GetSysInfo(key);
}

PaymentModules::PaymentModules(TDMSys &sys, Tdm_Common &common, Tdm_DAO &dao, Tdm_RemoteSvr &remote,
                               Tdm_AccountMgr &accounts, WalletTradeDialogs &wallet)
    : m_adapter(sys, common, dao, remote, accounts, wallet),
      m_forms{.credit = m_adapter, .members = m_adapter, .trades = m_adapter, .system = m_adapter}
{
    // The window is given the address of m_forms, not a copy, so this object must stay where it
    // is; that is why copying is deleted.
    Tfrm_BillMultiPay::SetDefaultForms(&m_forms);
}

// The destructor's body runs before the members are destroyed, so the default is withdrawn while
// m_forms still exists.
PaymentModules::~PaymentModules() { Tfrm_BillMultiPay::SetDefaultForms(nullptr); }

// The bundle is copied, but its entries still lead to m_adapter, so a copy is usable only while
// this object lives.
PayFormServices PaymentModules::Forms() { return m_forms; }

namespace {
// The item table's number among the tables whose keys the chain maps.
constexpr int kPackageItemTable = 46;
} // namespace

// ---- the package-card item payment ---------------------------------------------------

QDomDocument PayFormServicesAdapter::PackageSet(int card)
{
    return m_accounts.GetBoundCardPackageSet(card);
}

QDomDocument PayFormServicesAdapter::ExtraAccounts(int card)
{
    return m_accounts.GetBoundCardExtraAccounts(card);
}

QDomDocument PayFormServicesAdapter::TimeItems(int card)
{
    // Every package's time items at once.
    return m_accounts.GetPackageTimeItemsXML(card, -1);
}

// The server names a package by its item's chain-wide key.
QString PayFormServicesAdapter::PackageName(int packageItem)
{
    // Two steps: the chain-wide key is mapped to this shop's own key within table 46, then the
    // item is read by that key. An item without a row gives an empty name.
    MemTable &item = m_dao.GetItemProperty(m_dao.LocalKeyOfGlobal(kPackageItemTable, packageItem));
    return item.rowCount() > 0 ? item.valueAt(0, item.fieldIndex(QStringLiteral("vhrItemName"))).toString() : QString();
}

void PayFormServicesAdapter::ServiceCategories(PickList &list)
{
    m_dao.GetServiceCategoryList(list);
}

void PayFormServicesAdapter::ProductCategories(PickList &list)
{
    m_dao.GetProductCategoryList(list);
}

bool PayFormServicesAdapter::ItemInfo(int item, QString &name, int &itemType, QString &unit)
{
    return CardSpecifyPayModel::ReadItemInfo(m_dao.Connection(), item, name, itemType, unit);
}

QList<ExtraAccountPayableItem> PayFormServicesAdapter::PayableItems(int accountCate, int category)
{
    // The -1 takes the third place, so category moves to the fourth; both are integers, and the
    // compiler would not notice a swap.
    return ExtraAccountPayableItems(m_dao.Connection(), accountCate, -1, category);
}

void PayFormServicesAdapter::ExtraAccountItemPrice(int priceCate, int accountCate, int item, double &price,
                                                   double &discount)
{
    // The adapter sets no defaults: afterwards price and discount hold what the call wrote, or
    // else what the caller had put there.
    m_dao.GetExtraAccountItemPrice(priceCate, accountCate, item, price, discount);
}

QString PayFormServicesAdapter::GetRunParam(const QString &name, const QString &defaultValue)
{
    return m_common.GetRunParam(name, defaultValue);
}

void PayFormServicesAdapter::SetRunParam(const QString &name, const QString &value)
{
    // Writes through the same module that GetRunParam reads, with the second argument left empty
    // as in WalletContext.
    m_common.SetRunParam(name, QString(), value);
}

} // namespace quellix
