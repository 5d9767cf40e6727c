#pragma once

#include "sale/ICashierRemote.h"

#include <QString>

namespace quellix {

class Secrets;

// The cashier window's side of one scan: its card binding and its prompts.
// A binding or a prompt refuses by raising.
class ICashierScan
{
public:
    virtual ~ICashierScan() = default;
    // Clears the bound card and makes the guest a member (kind 3).
    virtual void ClearBoundCard() = 0;
    // The window's card loading; true when a card was bound.
    virtual bool LoadMemberCard(const QString &lookup, bool allowMobile, bool childCardLookup) = 0;
    // The expiry check of a bound card; raises its refusal.
    virtual void CheckCardTerm() = 0;
    // Marks the binding as made by QR code (binding source 6).
    virtual void MarkQRBinding() = 0;
    // The new-card dialog: the id of the card issued, 0 or less for none.
    virtual int ExecuteNewCard(const QString &params, int cardTypeId, int saleType) = 0;

    virtual bool Confirm(const QString &question) = 0;
    // The ticket dialog ("电子优惠券"): true when the cashier accepts it.
    virtual bool ConfirmTicket(const QString &description) = 0;
    virtual void Inform(const QString &text) = 0;
    virtual void ShowError(const QString &text) = 0;
};

// The QR codes members show at the cashier: an electronic member card, a
// temporary electronic card to be made a formal card, or an electronic money
// ticket. Decoding is pure; Handle runs one scanned text through the cashier
// window's binding and prompts and the chain's remote calls, so the window
// keeps no QR logic of its own.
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

    // The shop and the cashier's settings one scan reads.
    struct Settings
    {
        int shopId = 0;
        bool canUseOtherShopTicket = false;              // CanUseDisLocalShopETicket
        bool childCardLookup = false;                    // SwingMCardCanSelectChildCard
        QString tempCardDefaultCardType = QStringLiteral("0;1");   // TempCardDefaultCardType
    };

    // Acts on one scanned text; an empty text does nothing. Refusals are
    // raised with the system's text.
    static void Handle(const QString &scanned, const QString &key, const Settings &settings, ICashierScan &cashier,
                       ICashierRemote &remote);

private:
    static void bindElectronicCard(const Payload &payload, const Settings &settings, ICashierScan &cashier);
    static void registerTempCard(const Payload &payload, const Settings &settings, ICashierScan &cashier,
                                 ICashierRemote &remote);
    static void useMoneyTicket(const Payload &payload, const Settings &settings, ICashierScan &cashier,
                               ICashierRemote &remote);
};

} // namespace quellix
