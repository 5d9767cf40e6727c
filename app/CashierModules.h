#pragma once

#include "sale/print/TDMBillPrint.h"
#include "sale/ui/SaleBillServices.h"

#include <memory>

namespace quellix {

class CardModules;
class FingerprintModules;
class ItemModules;
class MemberModules;
class PaymentModules;
class SettlementModules;
class TDMSys;
class TDM_Material;
class TDM_Model_SysUser;
class TDM_Sale;
class TDM_VisualCard;
class Tdm_AccountMgr;
class Tdm_Arrange;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class TdmSystemWin;
class UMemberCardTypeDiscountSet;
struct ShellServices;

// The cashier window's interfaces over the modules start-up built before
// the cashier: the system and shell, the member and card windows, the
// remote module, fingerprints, items, the visual-card printer, the package
// card payment and the receipt printer.
class CashierServicesAdapter final : public ICashierSystem,
                                     public ICashierShell,
                                     public ICashierMembers,
                                     public ICashierMemberForms,
                                     public ICashierRemote,
                                     public ICashierQRCode,
                                     public ICashierFingerprint,
                                     public ICashierItems,
                                     public ICashierVisualCard,
                                     public ICashierPayForms,
                                     public ICashierReceipts
{
public:
    struct Neighbours
    {
        TDMSys &sys;
        TDM_Model_SysUser &sysUser;
        // The password prompt's services.
        const ShellServices &shell;
        TdmSystemWin &systemWin;
        MemberModules &members;
        CardModules &cards;
        Tdm_RemoteSvr &remote;
        FingerprintModules &fingerprint;
        ItemModules &items;
        TDM_VisualCard &visualCard;
        PaymentModules &payments;
        TDMBillPrint &billPrint;
    };
    explicit CashierServicesAdapter(const Neighbours &n) : m(n) {}

    QString RunParam(const QString &name, const QString &defaultValue) override;
    QDateTime Now() override;
    QDate BusinessDate() override;
    int ShopID() override;
    int UserID() override;
    QString UserName() override;
    bool SystemFlag(int row) override;
    bool HasRight(const QString &right) override;
    void Log(const QString &text) override;
    void SecurityLog(const QString &text) override;

    bool AdminCheck(const QString &right, QWidget *parent) override;
    bool AskCardPassword(int memberId, int cardId, const std::function<bool(const QString &)> &check,
                         QWidget *parent) override;
    QString RunFunction(int function) override;
    void WaitShow(const QString &text) override;
    void WaitClose() override;
    bool HasHelp() override;
    void ShowHelp(QWidget *parent) override;

    int MemberSetting(int row) override;
    void LoadCardByCardNO(const QString &cardNo, MemTable &out) override;
    void LoadCardByID(int cardId, MemTable &out) override;
    bool CheckCardPassword(int cardId, const QString &password, const QString &where) override;
    QString CardPasswordRefusal(int cardId) override;
    QString MemberImageFile(const QString &imageName) override;

    QString PickMemberCard(QWidget *parent) override;
    std::optional<CashierCustomer> PickCustomer(QWidget *parent) override;
    QString ChooseMemberCard(int memberId, int &count, QWidget *parent) override;
    int ExecuteNewCard(const QString &params, int cardTypeId, int saleType, QWidget *parent) override;
    void ShowCardInfo(int cardId, int saleKind, QWidget *parent) override;
    void ShowCardAccountHistory(int cardId, QWidget *parent) override;
    void ShowMemberExtraRecords(int memberId, QWidget *parent) override;
    void ShowSaleLog(const QString &cardCode, const QString &buyerName, QWidget *parent) override;

    QDomDocument RemoteCall(const QString &verb, const QString &params) override;
    void RemoteCallAsync(const QString &verb, const QString &params) override;

    QString ScanQRCode(QWidget *parent) override;
    QString QRCodeKey() override;
    void ReleaseQRReader() override;
    bool ConfirmTicket(const QString &description, QWidget *parent) override;

    bool EnrollEnabled() override;
    bool CanUseEnroll() override;
    int FingerprintMember(QWidget *parent) override;

    int PickItem(int kind, QWidget *parent) override;
    bool IsItemNotForSale(int itemId) override;

    bool Enabled() override;
    QString ReadCardNO() override;
    bool CardIn() override;
    bool CardOut() override;
    bool Erase() override;
    bool CleanHead() override;
    void PrintBill(int billId, QWidget *parent) override;

    std::optional<QStringList> CardSpecifyPay(int cardId, bool &usePurchasePrice, bool newStyle, int priceCate,
                                              const QStringList &lines, QWidget *parent) override;

    int AfterSettlePrintMode() override;
    void OpenCashDrawer() override;
    QString SaleReceiptRefusal(int billId) override;
    void PrintSaleReceipt(int billId) override;
    void RenderSaleReceipt(int billId, QPagedPaintDevice &device) override;

private:
    Neighbours m;
};

// Dispatch answers Enabled() too, so it is a part of its own: the dispatch
// module's options.
class CashierDispatch final : public ICashierDispatch
{
public:
    explicit CashierDispatch(Tdm_Arrange &arrange) : m_arrange(arrange) {}
    bool Enabled() override;
    bool CompleteOnSettle() override;

private:
    Tdm_Arrange &m_arrange;
};

// What printing takes from the run: the common module's run parameters, the
// system's log and pay-mode names.
class BillPrintHost final : public TDMBillPrint::Host
{
public:
    BillPrintHost(Tdm_Common &common, TDMSys &sys) : m_common(common), m_sys(sys) {}
    QString GetRunParam(const QString &name, const QString &defaultValue) override;
    void SetRunParam(const QString &name, const QString &defaultValue, const QString &value) override;
    void Log(const QString &text) override;
    QString PayModeName(int payMode) override;

private:
    Tdm_Common &m_common;
    TDMSys &m_sys;
};

// The cashier of a run: its window in the old (501) and new style (508),
// the hand tags (214) and the void history (616), declared under their
// function numbers here, over the cashier's data module, its settlement and
// every module the window reaches; made once the card windows and the
// visual-card printer exist.
class CashierModules
{
public:
    struct Neighbours
    {
        CashierServicesAdapter::Neighbours window;
        Tdm_DAO &dao;
        Tdm_AccountMgr &accounts;
        TDM_Sale &sale;
        TDM_Material &stock;
        Tdm_Arrange &arrange;
        SettlementModules &settlements;
    };
    explicit CashierModules(const Neighbours &n);
    ~CashierModules();
    CashierModules(const CashierModules &) = delete;
    CashierModules &operator=(const CashierModules &) = delete;

    // What the cashier's windows are opened with.
    const SaleBillServices &Services() const { return m_services; }

private:
    CashierServicesAdapter m_adapter;
    CashierDispatch m_dispatch;
    // The card types' item discounts, over the main connection.
    std::unique_ptr<UMemberCardTypeDiscountSet> m_cardTypeDiscounts;
    SaleBillServices m_services;
};

} // namespace quellix
