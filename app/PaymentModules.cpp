#include "PaymentModules.h"

#include "ProgramModules.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "core/data/MemTable.h"
#include "data_access/Tdm_DAO.h"
#include "devices/Tdm_Enroll.h"
#include "payment/ui/Tfm_CardSpecifyPay.h"
#include "payment/wallet/ui/WalletForms.h"
#include "remote/Tdm_RemoteSvr.h"

namespace quellix {

PayFormServices MakePayFormServices(ProgramModules &m)
{
    ProgramModules *p = &m;
    PayFormServices s;
    s.CreditAccountDetails = [p](int member) { return p->remote->MemberCredit_AccountDetails(member); };
    s.CreditBackMoney = [p](int member, const QString &code, const QString &payModes, int payMode, double money,
                            const QDate &billDate) {
        return p->accountMgr->MemberCreditBackMoney(member, code, payModes, 0, payMode, money, billDate);
    };
    s.EnsureCreditAccount = [p](int member) { p->dao->GetMemberCreditAccountId(member); };
    s.NewRepayBillCode = [p] {
        QString code;
        p->dao->GetNewCreditRepayBillCode(code);
        return code;
    };
    s.RepayPayModes = [p](PickList &list, bool alipayWhole, bool weChatWhole) {
        p->dao->GetRepayPayModeList(list, alipayWhole, weChatWhole);
    };
    s.MemberTotal = [p](const QString &lookUp) { return p->remote->GetMemberTotalRecordsByLookUp(0, lookUp); };
    s.MemberPage = [p](const QString &lookUp, int first, int rows) {
        return p->remote->GetMemberByLookUp(0, lookUp, first, rows);
    };
    s.HasFingerprintDriver = [p] { return p->enroll && p->enroll->HasDriver(); };
    // The wallet module is made later in the start-up: each call finds it.
    s.ChargeTrade = &WalletForms::Charge;
    // The kept trade's row tells its wallet.
    s.RefundTrade = [](int tradeId, int, QWidget *parent) { WalletForms::GiveBack(tradeId, parent); };
    s.LinkTrade = [p](int tradeId, int billKind, int billId) { p->dao->BindTradeToBill(tradeId, billKind, billId); };
    s.RunParam = [p](const QString &name, const QString &defaultValue) {
        return p->sys->GetRunParameter(name, defaultValue);
    };
    s.BusinessToday = [p] { return p->common->GetBusinessToday(); };
    s.Now = [p] { return p->common->GetNow(); };
    s.SysInfo = [p](const QString &key) { return p->common->GetSysInfo(key); };
    return s;
}

namespace {
// The item table's number among the tables whose keys the chain maps.
constexpr int kPackageItemTable = 46;
} // namespace

void PublishPaymentForms(ProgramModules &m)
{
    ProgramModules *p = &m;
    CardSpecifyPayServices s;
    s.PackageSet = [p](int card) { return p->accountMgr->GetBoundCardPackageSet(card); };
    s.ExtraAccounts = [p](int card) { return p->accountMgr->GetBoundCardExtraAccounts(card); };
    // Every package's time items at once.
    s.TimeItems = [p](int card) { return p->accountMgr->GetPackageTimeItemsXML(card, -1); };
    s.ServiceCategories = [p](PickList &list) { p->dao->GetServiceCategoryList(list); };
    s.ProductCategories = [p](PickList &list) { p->dao->GetProductCategoryList(list); };
    s.ExtraAccountItemPrice = [p](int priceCate, int accountCate, int item, double &price, double &discount) {
        p->dao->GetExtraAccountItemPrice(priceCate, accountCate, item, price, discount);
    };
    // The server names a package by its item's chain-wide key.
    s.PackageName = [p](int packageItem) {
        MemTable &item = p->dao->GetItemProperty(p->dao->LocalKeyOfGlobal(kPackageItemTable, packageItem));
        return item.rowCount() > 0 ? item.valueAt(0, item.fieldIndex(QStringLiteral("vhrItemName"))).toString()
                                   : QString();
    };
    s.GetRunParam = [p](const QString &name, const QString &defaultValue) {
        return p->common->GetRunParam(name, defaultValue);
    };
    s.SetRunParam = [p](const QString &name, const QString &value) { p->common->SetRunParam(name, QString(), value); };
    s.BusinessToday = [p] { return p->common->GetBusinessToday(); };
    s.db = &p->dao->Connection();
    Tfm_CardSpecifyPay::SetServices(std::move(s));
    BillMultiPay::SetDefaultTradeHooks(WalletForms::BillTradeHooks(*p->dao));
}

} // namespace quellix
