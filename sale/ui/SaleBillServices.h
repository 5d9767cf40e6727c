#pragma once

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace quellix {

class CardPasswordGuard;
class DbConnection;
class IItemArrange;
class ISaleStock;
class MemTable;
class SaleNotices;
class SaleSettlement;
class TDM_Sale;
class Tdm_AccountMgr;
class Tdm_DAO;

// What the cashier window uses of the rest of the program, filled by
// start-up (or a test) so the window builds over whatever graph is at hand.
// A slot left empty is skipped where the window can do without it; the
// commands that cannot answer "功能尚未提供".
struct SaleBillServices
{
    DbConnection *db = nullptr;
    TDM_Sale *sale = nullptr;
    Tdm_DAO *dao = nullptr;
    ISaleStock *stock = nullptr;
    IItemArrange *arrange = nullptr;
    std::function<bool()> DispatchEnabled;
    std::function<bool()> CompleteDispatchOnSettle;
    // Card accounts of package cards; none: package cards bind without them.
    Tdm_AccountMgr *accounts = nullptr;
    // The data side of settling and voiding.
    SaleSettlement *settlement = nullptr;

    // ---- common services ---------------------------------------------------------
    std::function<QString(const QString &name, const QString &defaultValue)> RunParam;
    std::function<QDateTime()> Now;
    std::function<QDate()> BusinessDate;
    std::function<int()> ShopID;
    std::function<int()> UserID;
    std::function<QString()> UserName;
    // A system profile switch by its row (924 DistCardType, 906 DistMember...).
    std::function<bool(int row)> SystemFlag;
    // A member setting by its row (624, 622, 603, 611, 606).
    std::function<int(int row)> MemberSetting;
    // Whether the user holds a right, by the right's name.
    std::function<bool(const QString &right)> HasRight;
    // The administrator check: a holder of the right confirms his password.
    std::function<bool(const QString &right, QWidget *parent)> AdminCheck;
    // The cashier's step trace, stamped by the window itself.
    std::function<void(const QString &text)> Log;
    // Security events (the shared card password's uses and refusals), kept
    // whatever the log switch says; stamped by the log.
    std::function<void(const QString &text)> SecurityLog;
    // Runs a dispatcher function; the error text, empty when it ran.
    std::function<QString(int function)> RunFunction;
    std::function<void(const QString &text)> WaitShow;
    std::function<void()> WaitClose;

    // ---- member cards (the member service, its mirror while it is down) -----------
    // Fills `out` with the card rows of a number; an empty table when none.
    std::function<void(const QString &cardNo, MemTable &out)> LoadCardByCardNO;
    std::function<void(int cardId, MemTable &out)> LoadCardByID;
    // The generic remote call (verb, parameter string), awaited, and sent
    // without waiting for its answer.
    std::function<QDomDocument(const QString &verb, const QString &params)> RemoteCall;
    std::function<void(const QString &verb, const QString &params)> RemoteCallAsync;
    // The cashier's QR codes: the scanner dialog (the text read, empty when
    // none), the key of the shop's codes, the new-card dialog of a temporary
    // card made formal (the card id, 0 none) and the ticket confirmation.
    std::function<QString(QWidget *parent)> ScanQRCode;
    std::function<QString()> QRCodeKey;
    // Lets the scanner go when the cashier closes.
    std::function<void()> ReleaseQRReader;
    std::function<int(const QString &params, int cardTypeId, int saleType, QWidget *parent)> ExecuteNewCard;
    std::function<bool(const QString &description, QWidget *parent)> ConfirmTicket;
    std::function<bool(int cardId, const QString &password)> CheckCardPassword;
    // The shared card password's hash; empty: none is set.
    std::function<QString()> CommonPasswordHash;
    // The card password prompt (mode 3); the check decides.
    std::function<bool(int memberId, int cardId, const std::function<bool(const QString &)> &check, QWidget *parent)>
        AskCardPassword;
    // Counts wrong card passwords per card for the run, shared with the card
    // windows; without one the cashier does not limit them.
    CardPasswordGuard *CardPasswords = nullptr;
    std::function<QString(QWidget *parent)> PickMemberCard;      // a card number, empty: none
    // Fingerprints: whether enrolment is on and usable, the member whose
    // fingerprint was read (0 none), and one of a member's cards (`count`
    // receives how many it has; a choice is offered when several).
    std::function<bool()> EnrollEnabled;
    std::function<bool()> CanUseEnroll;
    std::function<int(QWidget *parent)> FingerprintMember;
    std::function<QString(int memberId, int &count, QWidget *parent)> ChooseMemberCard;
    // The help window; none: the help command is hidden.
    std::function<void(QWidget *parent)> ShowHelp;
    std::function<int(QWidget *parent)> PickMemberID;            // 0: none
    std::function<int(int kind, QWidget *parent)> PickItem;      // an item id, 0: none
    std::function<bool(int itemId)> IsItemNotForSale;
    std::function<void(int cardId, int saleKind, QWidget *parent)> ShowCardInfo;
    std::function<void(int cardId, QWidget *parent)> ShowCardAccountHistory;
    std::function<void(int memberId, QWidget *parent)> ShowMemberExtraRecords;
    std::function<void(const QString &cardCode, const QString &buyerName, QWidget *parent)> ShowSaleLog;
    // The local file of a member picture (downloaded when needed).
    std::function<QString(const QString &imageName)> MemberImageFile;

    // ---- the visual-card printer ----------------------------------------------------
    // Whether the shop set up a visual-card printer; false: its commands are hidden.
    std::function<bool()> VisualCardEnabled;
    // The number on the card in the printer; a printer that cannot be used raises.
    std::function<QString()> VisualCardReadCardNO;
    // Card in, card out, erase, clean head: false when the printer refused.
    std::function<bool()> VisualCardIn;
    std::function<bool()> VisualCardOut;
    std::function<bool()> VisualCardErase;
    std::function<bool()> VisualCardCleanHead;
    // Prints the bill on the visual card; none: the command is hidden.
    std::function<void(int billId, QWidget *parent)> PrintVisualCard;

    // ---- after settlement -----------------------------------------------------------
    // The SMS and WeChat notices after a settled bill; none: no notices.
    SaleNotices *notices = nullptr;
    // The package-card item payment dialog: the item payments, none when cancelled.
    std::function<std::optional<QStringList>(int cardId, bool &usePurchasePrice, bool newStyle, int priceCate,
                                             const QStringList &lines, QWidget *parent)>
        CardSpecifyPay;
};

} // namespace quellix
