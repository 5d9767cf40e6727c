#pragma once

#include "sale/SaleSettlement.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace quellix {

class ICashierMembers;
class ICashierRemote;
class SaleNotices;
class ICashierSystem;
class ISaleBillPrompts;
class SaleBill;
class TDM_Sale;

// The cashier's decisions around the sale bill it shows: what refuses a
// settlement, a void or a delete, when the card's password is asked and what
// the package card's dialog is given. It asks and tells the cashier through
// the prompts; the window does what the answers say and shows the bill.
class SaleBillFlow
{
public:
    SaleBillFlow(SaleBill &bill, TDM_Sale &sale, ICashierSystem &system, ICashierMembers &members,
                 ICashierRemote &remote, ISaleBillPrompts &prompts);
    SaleBillFlow(const SaleBillFlow &) = delete;
    SaleBillFlow &operator=(const SaleBillFlow &) = delete;

    // What the cashier is told of a bill merged into another.
    static QString MergedText(const QString &parentCode);

    // Whether the bill stored as `billId` is merged into another; the
    // cashier is asked whether to go there, and `openBill` is that bill
    // when he wants to (else 0).
    bool MergedElsewhere(int billId, int &openBill);

    // ---- the member card ------------------------------------------------------------------
    // How a card number is looked up and bound.
    struct CardLookUp
    {
        // The card of a shown bill read again: nothing is asked.
        bool reload = false;
        // A mobile number may stand for the card.
        bool allowMobile = true;
        bool showPicture = false;
        // A master card offers its child cards.
        bool childCards = false;
        // The card's password is checked where the shop wants it.
        bool password = false;
        // The bill is open for editing: the card goes into its header.
        bool pending = false;
        // How the card was bound (intCardBandCate).
        int bindSource = 0;
        bool boundByFingerprint = false;
    };
    struct CardLoaded
    {
        bool loaded = false;
        bool cancelled = false;
        // The card went into the header.
        bool wroteHeader = false;
        // The card's own commission coefficient, 0: none.
        double gainMoneyRote = 0;
    };
    // Looks the card up by its number and binds it to the bill: a card
    // that is stopped or lost is refused with its reason, the cashier is
    // told of a member's debt, the header takes the card's member, figures
    // and commission coefficient, and a package card's accounts are read.
    CardLoaded LoadCard(const QString &cardNo, const CardLookUp &how);
    // A card past its term is told, or refused where the shop allows no
    // expired card.
    void CheckCardTerm();
    // The card's password, unless checked on this bill already or not
    // wanted; stamped for the bill when `stamp`.
    bool CheckCardPassword(bool stamp, int cardId, bool boundByFingerprint);

    // ---- settling ----------------------------------------------------------------------
    // Why the bill shown (stored as `billId`, 0: not yet) cannot be settled
    // as it stands, empty when it can; nothing is told.
    QString SettleRefusal(int billId) const;
    // The checks before the settlement saves the bill: a settled bill, a
    // bill merged into another, package lines without a package card. The
    // refusal is told.
    bool MaySettle(int billId);
    // What the window does after the checks of the saved bill.
    enum class SavedCheck { Go, Stop, ReloadBill, PushPayAgain, FocusPayInput };
    // The checks of the bill just saved: the stored lines' total, the
    // payment, the administrator for changed discounts or a member's
    // credit. The refusal is told.
    SavedCheck CheckSavedBill(int billId);
    // Whether the settlement asks the bound card's password: the payment
    // uses the card and it was not bound by a QR code that skips it.
    bool AsksCardPassword(int bindSource) const;
    // Whether the card's password must be typed now: not yet checked on
    // this bill, not bound by a fingerprint that skips it, and the shop
    // asks for it at all.
    bool CardPasswordNeeded(int cardId, bool boundByFingerprint) const;
    // After a save the cashier is offered to settle a bill not merged into
    // another, where the shop asks; true when he takes it.
    bool SettleAfterSave();
    // A settled bill whose package funding failed is offered for voiding;
    // true when the cashier wants it voided.
    bool VoidAfterPackagesFailure(const SaleSettlement::Outcome &outcome);
    // Settles the bill through the settlement; its warnings are told.
    SaleSettlement::Outcome Settle(SaleSettlement &settlement, bool completeDispatches);
    // The SMS and WeChat notices of the bill just settled (stored as
    // `billId`) for the guest kind `guestKind`; a failure is told.
    void SendNotices(SaleNotices &notices, int billId, int guestKind);

    // ---- voiding and deleting ---------------------------------------------------------------
    // The checks and the questions before the stored bill is voided on the
    // business day `today`; true when it may be.
    bool MayVoid(int billId, const QDate &today);
    // Deletes the stored bill after its checks and the cashier's yes; false
    // when refused or kept.
    bool Delete(int billId);

    // ---- the package card's items ----------------------------------------------------------
    // What the package card's dialog is given.
    struct SpecifyRequest
    {
        int cardId = 0;
        bool newFeatures = false;
        int priceCate = 0;
        QStringList paidLines;
    };
    // Raises why the bound card cannot pay items of its own; none in the
    // old style, whose grids keep no package lines.
    std::optional<SpecifyRequest> SpecifyPayRequest() const;

private:
    // The card row from the server's master-card look-up, offering the
    // child cards; false when it found none or the cashier took another
    // number (`plain`, `number`) or cancelled.
    bool lookUpChildCards(const QString &cardNo, bool &cancelled, bool &plain, QString &number);

    SaleBill &m_bill;
    TDM_Sale &m_sale;
    ICashierSystem &m_system;
    ICashierMembers &m_members;
    ICashierRemote &m_remote;
    ISaleBillPrompts &m_prompts;
};

} // namespace quellix
