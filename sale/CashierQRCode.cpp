/*
 * Turns a scanned text into a payload and acts on it through the cashier and remote interfaces.
 * Handle decodes first, so a text that cannot be read raises before anything on the window
 * changes. The payload's kind then picks one of three paths: bind an electronic card, issue a
 * formal card for a temporary one, or use up a ticket. No state is kept between scans; key,
 * settings and interfaces come in with the call.
 */
#include "CashierQRCode.h"

#include "core/sys/Secrets.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QStringList>

namespace quellix {

namespace {

const QString kMemberCardMarker = QStringLiteral("$(*)$");
const QString kTempCardMarker = QStringLiteral("$(M)$");
const QString kMoneyTicketMarker = QStringLiteral("$(P)$");
// Each marker above is five characters long. Decode compares exactly that many and reads the
// fields from the next one, so a marker of another length would need this changed too.
constexpr int kQRBodyStart = 5;

[[noreturn]] void refuseQRCode() { throw Exception(QStringLiteral("当前版本不支持该二维码类别")); }

// Fields run up to the next ";" (the last one to the end); texts travel as
// URL-encoded UTF-8, whatever the phone's own code page.
struct QRFields
{
    QStringList items;

    explicit QRFields(const QString &body) : items(body.split(QLatin1Char(';'))) {}

    QString text(int index) const
    {
        // A code with fewer fields than expected gives empty texts and zero numbers instead of an
        // index out of range.
        if (index >= items.size())
            return QString();
        return QString::fromUtf8(Tvx_StrTools::UrlDecodeBytes(items.at(index).toLatin1()));
    }
    int number(int index) const { return index < items.size() ? items.at(index).trimmed().toInt() : 0; }
};

} // namespace

QString CashierQRCode::Key(Secrets &secrets)
{
    // The generator runs when no key is stored yet; after that the stored value is returned, so
    // codes made with it stay readable.
    return secrets.valueMadeOnce(QLatin1String(KeyName), [] { return Secrets::RandomGuid(false); });
}

CashierQRCode::Payload CashierQRCode::Decode(const QString &scanned, const QString &key)
{
    // An odd digit count is a damaged code, not a shorter one: reading it
    // would silently drop the last digit.
    QString clear;
    if (scanned.size() % 2 == 0) {
        try {
            clear = Tvx_StrTools::UnscrambleFromHex(scanned, key);
        } catch (const Exception &) {
            // With no clear text the marker is empty too, matches no kind and ends in the same
            // refusal as an unknown one.
            clear.clear();
        }
    }
    Payload p;
    p.scanned = scanned;
    const QString marker = clear.left(kQRBodyStart);
    const QRFields fields(clear.mid(kQRBodyStart));
    if (marker == kMemberCardMarker) {
        p.kind = Kind::MemberCard;
    } else if (marker == kTempCardMarker) {
        p.kind = Kind::TempCard;
        // Fields count from 0: shop, id, one that is not read here, name, phone.
        // "$(M)$3;15;x;Ann;555" gives shop 3, id 15, name "Ann" and phone "555".
        p.shopId = fields.number(0);
        p.id = fields.number(1);
        p.memberName = fields.text(3);
        p.mobilePhone = fields.text(4);
    } else if (marker == kMoneyTicketMarker) {
        p.kind = Kind::MoneyTicket;
        p.shopId = fields.number(0);
        p.id = fields.number(1);
        p.description = fields.text(3);
    } else {
        refuseQRCode();
    }
    return p;
}

QString CashierQRCode::ElectronicCardLookup(const QString &scanned) { return QStringLiteral("#(*)#") + scanned; }

QString CashierQRCode::CardIdLookup(int cardId)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(cardId));
    return QStringLiteral("#(0)#") + params;
}

bool CashierQRCode::SkipsCardPassword(int cardBandCate, const QString &skipPasswordParam)
{
    // Both conditions must hold: source 6 with " TRUE " skips the password, source 6 with "1" does
    // not, unlike a switch read through RunFlag.
    return cardBandCate == QRBindingSource && skipPasswordParam.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void CashierQRCode::Handle(const QString &scanned, const QString &key, const Settings &settings, ICashierScan &cashier,
                           ICashierRemote &remote)
{
    if (scanned.isEmpty())
        return;
    const Payload payload = Decode(scanned, key);
    switch (payload.kind) {
    case Kind::MemberCard:
        bindElectronicCard(payload, settings, cashier);
        break;
    case Kind::TempCard:
        registerTempCard(payload, settings, cashier, remote);
        break;
    case Kind::MoneyTicket:
        useMoneyTicket(payload, settings, cashier, remote);
        break;
    }
}

void CashierQRCode::bindElectronicCard(const Payload &payload, const Settings &settings, ICashierScan &cashier)
{
    // The old card goes first, so a failed load leaves the guest without a card rather than with
    // the previous one.
    cashier.ClearBoundCard();
    if (!cashier.LoadMemberCard(ElectronicCardLookup(payload.scanned), false, settings.childCardLookup))
        return;
    // The expiry check needs a bound card, hence it follows the load. Its refusal is shown here
    // and the binding undone, so the QR mark below is set just for a card that passed.
    try {
        cashier.CheckCardTerm();
    } catch (const Exception &e) {
        cashier.ShowError(e.message());
        cashier.ClearBoundCard();
        return;
    }
    cashier.MarkQRBinding();
}

void CashierQRCode::registerTempCard(const Payload &payload, const Settings &settings, ICashierScan &cashier,
                                     ICashierRemote &remote)
{
    if (!cashier.Confirm(QStringLiteral("是临时电子会员卡二维码，是否立即登记会员信息并办正式的会员卡？")))
        return;
    if (payload.shopId != settings.shopId)
        throw Exception(QStringLiteral("该临时会员卡不属于本店"));
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("MemberName"), payload.memberName);
    Tvx_StrTools::SetParamValue(params, QStringLiteral("MobilePhone"), payload.mobilePhone);
    // The setting is "card type;sale type". "5;2" gives type 5 and sale type 2, while "5" alone
    // takes sale type 1.
    const QStringList cardType = settings.tempCardDefaultCardType.split(QLatin1Char(';'));
    const int cardTypeId = cardType.value(0).trimmed().toInt();
    const int saleType = cardType.size() > 1 ? cardType.at(1).trimmed().toInt() : 1;
    const int cardId = cashier.ExecuteNewCard(params, cardTypeId, saleType);
    if (cardId <= 0)
        return;
    // The server keeps the temporary card open until it hears which card
    // replaced it, so it is told even when binding the new card fails here.
    QString confirm;
    Tvx_StrTools::SetParamValue(confirm, QStringLiteral("TempCardID"), QString::number(payload.id));
    Tvx_StrTools::SetParamValue(confirm, QStringLiteral("CardID"), QString::number(cardId));
    // Called once on either way out of the binding below: after it succeeds or finds no card, or
    // before its exception goes on to the caller.
    const auto tellServer = [&]() { remote.RemoteCallAsync(QStringLiteral("weixin_tempmembercardconfirm"), confirm); };
    try {
        cashier.ClearBoundCard();
        if (cashier.LoadMemberCard(CardIdLookup(cardId), true, false))
            cashier.MarkQRBinding();
    } catch (...) {
        tellServer();
        throw;
    }
    tellServer();
}

void CashierQRCode::useMoneyTicket(const Payload &payload, const Settings &settings, ICashierScan &cashier,
                                   ICashierRemote &remote)
{
    if (!settings.canUseOtherShopTicket && payload.shopId != settings.shopId)
        throw Exception(QStringLiteral("该电子优惠券不属于本店"));
    if (!cashier.ConfirmTicket(payload.description))
        return;
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("TicketShopID"), QString::number(payload.shopId));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("MoneyTicketID"), QString::number(payload.id));
    // This call is awaited and raises on failure, so the cashier is told the ticket is used after
    // the server has answered.
    remote.RemoteCall(QStringLiteral("weixin_moneyticketconfirm"), params);
    cashier.Inform(QStringLiteral("该电子优惠券已被用掉"));
}

} // namespace quellix
