#pragma once

#include <QDomDocument>
#include <QString>

#include <functional>

namespace quellix {

class Secrets;

// The QR codes members show at the cashier: an electronic member card, a
// temporary electronic card to be made a formal card, or an electronic money
// ticket. Decoding is pure; Handle runs one scanned text through the hooks
// the cashier window hands in (its prompts, its card binding and the remote
// calls), so the window keeps no QR logic of its own.
class CashierQRCode
{
public:
    enum class Kind { MemberCard, TempCard, MoneyTicket };

    // What a scanned text holds. The member-card kind carries only the
    // scanned text: the member-card service reads it.
    struct Payload
    {
        Kind kind = Kind::MemberCard;
        QString scanned;        // as the reader returned it
        int shopId = 0;         // the shop that issued the temporary card or the ticket
        int id = 0;             // the temporary card id or the ticket id
        QString memberName;     // temporary card
        QString mobilePhone;    // temporary card
        QString description;    // ticket, shown to the cashier
    };

    // Name of the scrambling key in secrets.ini; the codes' producer must use
    // the same key, so a shop configures it there. Without one the
    // installation makes a random key once and keeps it: no key written in
    // the program reads a code.
    static constexpr const char *KeyName = "CashierQRCodeKey";
    static QString Key(Secrets &secrets);

    // The window's button hint and the reader's title.
    static QString ButtonHint() { return QStringLiteral("扫描电子会员卡二维码"); }
    static QString ScanCaption() { return QStringLiteral("扫描二维码"); }

    // Raises "当前版本不支持该二维码类别" for a text that does not unscramble
    // with the key or whose kind marker is unknown.
    static Payload Decode(const QString &scanned, const QString &key);
    // What the member-card service is asked in place of a card number.
    static QString ElectronicCardLookup(const QString &scanned);
    static QString CardIdLookup(int cardId);

    // A card bound by its QR code still gives its password at settlement
    // unless a manager turned on this run parameter (default "false"): the
    // code on a phone screen is easily photographed.
    static constexpr const char *SkipPasswordParam = "ScanQRCodeDonotCheckPwd";
    static constexpr int QRBindingSource = 6;   // intCardBandCate of a card bound by QR code
    static bool SkipsCardPassword(int cardBandCate, const QString &skipPasswordParam);

    // The cashier's side of one scan. Hooks left empty are skipped.
    struct Hooks
    {
        std::function<int()> ShopID;
        bool canUseOtherShopTicket = false;              // CanUseDisLocalShopETicket
        bool childCardLookup = false;                    // SwingMCardCanSelectChildCard
        QString tempCardDefaultCardType = QStringLiteral("0;1");   // TempCardDefaultCardType
        // Clears the bound card and makes the guest a member (kind 3).
        std::function<void()> ClearBoundCard;
        // The window's card loading; true when a card was bound.
        std::function<bool(const QString &lookup, bool allowMobile, bool childCardLookup)> LoadMemberCard;
        // The expiry check of a bound card; raises its refusal.
        std::function<void()> CheckCardTerm;
        // Marks the binding as made by QR code (binding source 6).
        std::function<void()> MarkQRBinding;
        std::function<bool(const QString &question)> Confirm;
        // The new-card dialog: the id of the card issued, 0 or less for none.
        std::function<int(const QString &params, int cardTypeId, int saleType)> ExecuteNewCard;
        // The ticket dialog ("电子优惠券"): true when the cashier accepts it.
        std::function<bool(const QString &description)> ConfirmTicket;
        std::function<void(const QString &text)> Inform;
        std::function<void(const QString &text)> ShowError;
        // The generic remote call, awaited (raises what failed), and sent
        // without waiting (its result is dropped).
        std::function<QDomDocument(const QString &verb, const QString &params)> RemoteCall;
        std::function<void(const QString &verb, const QString &params)> RemoteCallAsync;
    };

    // Acts on one scanned text; an empty text does nothing. Refusals are
    // raised with the system's text.
    static void Handle(const QString &scanned, const QString &key, const Hooks &hooks);

private:
    static void bindElectronicCard(const Payload &payload, const Hooks &hooks);
    static void registerTempCard(const Payload &payload, const Hooks &hooks);
    static void useMoneyTicket(const Payload &payload, const Hooks &hooks);
};

} // namespace quellix
