#pragma once

#include "sale/ICashierMembers.h"
#include "sale/ICashierRemote.h"
#include "sale/ICashierSystem.h"

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QWidget;

namespace quellix {

class IItemArrange;
class ISaleStock;
class MemTable;
class SaleNotices;
class SaleSettlement;
class TDM_Sale;
class Tdm_AccountMgr;
class Tdm_DAO;
class UMemberCardTypeDiscountSet;

// What the cashier window asks of the rest of the program, one interface per
// module it stands for. Start-up implements them over the run's modules and
// hands them in once; a test implements what it drives.

// The shell: its password prompts, the dispatcher, the wait window and help.
class ICashierShell
{
public:
    virtual ~ICashierShell() = default;
    // The administrator check: a holder of the right confirms his password.
    virtual bool AdminCheck(const QString &right, QWidget *parent) = 0;
    // The card password prompt (mode 3); the check decides.
    virtual bool AskCardPassword(int memberId, int cardId, const std::function<bool(const QString &)> &check,
                                 QWidget *parent) = 0;
    // Runs a dispatcher function; the error text, empty when it ran.
    virtual QString RunFunction(int function) = 0;
    virtual void WaitShow(const QString &text) = 0;
    virtual void WaitClose() = 0;
    // Whether there is a help window; false: the help command is hidden.
    virtual bool HasHelp() = 0;
    virtual void ShowHelp(QWidget *parent) = 0;
};

// The member and card windows the cashier opens.
class ICashierMemberForms
{
public:
    virtual ~ICashierMemberForms() = default;
    virtual QString PickMemberCard(QWidget *parent) = 0; // a card number, empty: none
    // A customer from the member list; none when nothing was chosen.
    virtual std::optional<CashierCustomer> PickCustomer(QWidget *parent) = 0;
    // One of a member's cards (`count` receives how many it has; a choice
    // is offered when several).
    virtual QString ChooseMemberCard(int memberId, int &count, QWidget *parent) = 0;
    // The new-card dialog of a temporary card made formal: the card id, 0 none.
    virtual int ExecuteNewCard(const QString &params, int cardTypeId, int saleType, QWidget *parent) = 0;
    virtual void ShowCardInfo(int cardId, int saleKind, QWidget *parent) = 0;
    virtual void ShowCardAccountHistory(int cardId, QWidget *parent) = 0;
    virtual void ShowMemberExtraRecords(int memberId, QWidget *parent) = 0;
    virtual void ShowSaleLog(const QString &cardCode, const QString &buyerName, QWidget *parent) = 0;
};

// The cashier's QR codes: the scanner dialog (the text read, empty when
// none), the key of the shop's codes, the scanner let go when the cashier
// closes, and the ticket confirmation.
class ICashierQRCode
{
public:
    virtual ~ICashierQRCode() = default;
    virtual QString ScanQRCode(QWidget *parent) = 0;
    virtual QString QRCodeKey() = 0;
    virtual void ReleaseQRReader() = 0;
    virtual bool ConfirmTicket(const QString &description, QWidget *parent) = 0;
};

// Fingerprints: whether enrolment is on and usable, and the member whose
// fingerprint was read (0 none).
class ICashierFingerprint
{
public:
    virtual ~ICashierFingerprint() = default;
    virtual bool EnrollEnabled() = 0;
    virtual bool CanUseEnroll() = 0;
    virtual int FingerprintMember(QWidget *parent) = 0;
};

// The items: the item picker (an item id, 0: none) and the not-for-sale mark.
class ICashierItems
{
public:
    virtual ~ICashierItems() = default;
    virtual int PickItem(int kind, QWidget *parent) = 0;
    virtual bool IsItemNotForSale(int itemId) = 0;
};

// The visual-card printer.
class ICashierVisualCard
{
public:
    virtual ~ICashierVisualCard() = default;
    // Whether the shop set up a visual-card printer; false: its commands are hidden.
    virtual bool Enabled() = 0;
    // The number on the card in the printer; a printer that cannot be used raises.
    virtual QString ReadCardNO() = 0;
    // Card in, card out, erase, clean head: false when the printer refused.
    virtual bool CardIn() = 0;
    virtual bool CardOut() = 0;
    virtual bool Erase() = 0;
    virtual bool CleanHead() = 0;
    // Prints the bill on the visual card.
    virtual void PrintBill(int billId, QWidget *parent) = 0;
};

// Dispatch as the cashier sees it: whether it is on and whether a
// settlement completes the bill's dispatches.
class ICashierDispatch
{
public:
    virtual ~ICashierDispatch() = default;
    virtual bool Enabled() = 0;
    virtual bool CompleteOnSettle() = 0;
};

// The payment's dialogs the cashier opens itself.
class ICashierPayForms
{
public:
    virtual ~ICashierPayForms() = default;
    // The package-card item payment dialog: the item payments, none when cancelled.
    virtual std::optional<QStringList> CardSpecifyPay(int cardId, bool &usePurchasePrice, bool newStyle, int priceCate,
                                                      const QStringList &lines, QWidget *parent) = 0;
};

// The receipt printer: the cash drawer behind it and the bill's receipt,
// printed, or drawn for the preview; the refusal of a bill that has no
// receipt, empty when it can be printed; after a settlement 0 asks, 1
// prints at once, anything else prints nothing.
class ICashierReceipts
{
public:
    virtual ~ICashierReceipts() = default;
    virtual int AfterSettlePrintMode() = 0;
    virtual void OpenCashDrawer() = 0;
    virtual QString SaleReceiptRefusal(int billId) = 0;
    virtual void PrintSaleReceipt(int billId) = 0;
    virtual void RenderSaleReceipt(int billId, QPagedPaintDevice &device) = 0;
};

// What the cashier window is built over. The required services are
// references, so a start-up or a test that leaves one out does not compile;
// the optional ones are pointers, each saying what the window does without.
struct SaleBillServices
{
    TDM_Sale &sale;
    Tdm_DAO &dao;
    ISaleStock &stock;
    // The data side of settling and voiding.
    SaleSettlement &settlement;

    ICashierSystem &system;
    ICashierShell &shell;
    ICashierMembers &members;
    ICashierMemberForms &memberForms;
    ICashierRemote &remote;
    ICashierQRCode &qrCode;
    ICashierFingerprint &fingerprint;
    ICashierItems &items;
    ICashierVisualCard &visualCard;
    ICashierPayForms &payForms;
    ICashierReceipts &receipts;

    // Optional: without them the lines offer no dispatch.
    IItemArrange *arrange = nullptr;
    ICashierDispatch *dispatch = nullptr;
    // Optional: the item discounts of card types; none: a card type gives none.
    UMemberCardTypeDiscountSet *cardTypeDiscounts = nullptr;
    // Optional: card accounts of package cards; none: package cards bind
    // without them and the cards' bookings are not offered.
    Tdm_AccountMgr *accounts = nullptr;
    // Optional: the SMS and WeChat notices after a settled bill; none: no notices.
    SaleNotices *notices = nullptr;
};

} // namespace quellix
