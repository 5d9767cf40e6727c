#pragma once

#include "cards/UMemberCardTypeDiscountSet.h"
#include "sale/print/TDMBillPrint.h"
#include "sale/ui/SaleBillServices.h"

#include <memory>

namespace quellix {

class ProgramModules;
class TDM_VisualCard;

// The cashier window's interfaces over the run's module graph; each method
// reads its module when called, so the graph may still be growing when the
// adapter is made. The modules own it.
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
    ProgramModules &m;

public:
    explicit CashierServicesAdapter(ProgramModules &modules);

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
    QString MemberImageFile(const QString &imageName) override;

    QString PickMemberCard(QWidget *parent) override;
    int PickMemberID(QWidget *parent) override;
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

    // Dispatch answers Enabled() too, so it is a part of its own.
    class Dispatch final : public ICashierDispatch
    {
    public:
        explicit Dispatch(ProgramModules &modules);
        bool Enabled() override;
        bool CompleteOnSettle() override;

    private:
        ProgramModules &m;
    };
    Dispatch dispatch{m};

    // The card types' item discounts, over the main connection.
    std::unique_ptr<UMemberCardTypeDiscountSet> cardTypeDiscounts;

private:
    TDM_VisualCard &visual();
};

// What printing takes from the run: the common module's run parameters, the
// system's log and pay-mode names.
class BillPrintHost final : public TDMBillPrint::Host
{
public:
    explicit BillPrintHost(ProgramModules &modules) : m(modules) {}
    QString GetRunParam(const QString &name, const QString &defaultValue) override;
    void SetRunParam(const QString &name, const QString &defaultValue, const QString &value) override;
    void Log(const QString &text) override;
    QString PayModeName(int payMode) override;

private:
    ProgramModules &m;
};

// The cashier window's services over the run's module graph; the adapter
// is made once, on the first call.
SaleBillServices MakeSaleBillServices(ProgramModules &modules);

} // namespace quellix
