// The QR codes scanned at the cashier: decoding, the shop checks and what
// each kind does through the window's binding and prompts.
#include "tests/testmain/TestText.h"

#include "core/sys/Secrets.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "sale/CashierQRCode.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

// Codes are scrambled and read back with this one key in the tests below; only the "wrong key"
// case scrambles with a different one.
const QString kQRTestKey = QStringLiteral("5D1A9C3E-2B7F-4E60-8D14-A3F2B9C07E51");
// The cashier's own shop. A code whose first field is 10001 belongs to it, while 10002 and 20002
// in the cases stand for other shops.
constexpr int kQRTestShop = 10001;

// Builds what a scanner would deliver: the clear payload scrambled with the key and written as
// hexadecimal digits.
QString qrCode(const QString &clear, const QString &key = kQRTestKey) { return Tvx_StrTools::ScrambleToHex(clear, key); }

// Records what the cashier was asked to do, answering as told.
struct QRCashier final : ICashierScan, ICashierRemote
{
    // One log for both interfaces. Tests compare the whole joined list, so order and repetition
    // count, and a new entry in an override changes the expected lists below.
    QStringList calls;
    bool confirm = true;
    // 0 plays the cancelled dialog. Any other id must come back in the card load and in the
    // confirmation sent afterwards, as cardid=501 does.
    int newCardId = 501;
    bool loads = true;
    bool acceptTicket = true;
    QString termRefusal;
    // Unlike loads = false, which is a quiet "not found", this makes the load throw after it has
    // been logged.
    bool loadRaises = false;
    QString newCardParams;
    bool otherShopTickets = false;

    // Built afresh on each call to handle, so a flag changed by a case's arrange step takes
    // effect.
    CashierQRCode::Settings settings() const
    {
        CashierQRCode::Settings s;
        s.shopId = kQRTestShop;
        s.canUseOtherShopTicket = otherShopTickets;
        // Card type and sale type in one string; they must reach ExecuteNewCard as 7 and 2, logged
        // as "new-card 7 2".
        s.tempCardDefaultCardType = QStringLiteral("7;2");
        return s;
    }
    // The same object is passed as scan target and as remote, which is what puts window actions
    // and service calls in one sequence.
    void handle(const QString &scanned) { CashierQRCode::Handle(scanned, kQRTestKey, settings(), *this, *this); }

    void ClearBoundCard() override { calls << QStringLiteral("clear"); }
    bool LoadMemberCard(const QString &lookup, bool allowMobile, bool) override
    {
        calls << QStringLiteral("load %1 %2").arg(lookup, allowMobile ? QStringLiteral("mobile") : QStringLiteral("-"));
        if (loadRaises)
            throw Exception(QStringLiteral("会员卡不存在"));
        return loads;
    }
    // Logs nothing when the term is fine; a refusal shows up through the error and the second
    // clear that follow it.
    void CheckCardTerm() override
    {
        if (!termRefusal.isEmpty())
            throw Exception(termRefusal);
    }
    void MarkQRBinding() override { calls << QStringLiteral("qr-binding"); }
    bool Confirm(const QString &q) override
    {
        calls << QStringLiteral("ask ") + q;
        return confirm;
    }
    int ExecuteNewCard(const QString &params, int typeId, int saleType) override
    {
        // Kept out of the log because it is a parameter string; the dialog test reads single
        // values from it.
        newCardParams = params;
        calls << QStringLiteral("new-card %1 %2").arg(typeId).arg(saleType);
        return newCardId;
    }
    bool ConfirmTicket(const QString &d) override
    {
        calls << QStringLiteral("ticket ") + d;
        return acceptTicket;
    }
    void Inform(const QString &t) override { calls << QStringLiteral("inform ") + t; }
    void ShowError(const QString &t) override { calls << QStringLiteral("error ") + t; }
    QDomDocument RemoteCall(const QString &verb, const QString &params) override
    {
        calls << QStringLiteral("call %1 %2").arg(verb, params);
        // The empty document is the service's whole answer; with it the coupon case expects the
        // notice that the coupon is used up.
        return QDomDocument();
    }
    void RemoteCallAsync(const QString &verb, const QString &params) override
    {
        // "send" rather than "call" lets a case tell the asynchronous request from the one that
        // waits for an answer.
        calls << QStringLiteral("send %1 %2").arg(verb, params);
    }
};

TEST(CashierQRCode, PayloadsByKind)
{
    // An empty refusal means the code must decode. Refusal rows stop after that field, since the
    // rest is compared only after a successful decode.
    struct Case
    {
        const char *name;
        QString scanned;
        QString refusal;
        CashierQRCode::Kind kind;
        int shopId, id;
        QString memberName, phone, description;
    };
    const QString member = qrCode(QStringLiteral("$(*)$ABC;123"));
    // Fields are separated by semicolons and the name is percent-encoded UTF-8: %E5%BC%A0%E4%B8%89
    // must come out as 张三. For the member card, shop and id stay 0 although its payload also holds
    // a semicolon.
    const Case cases[] = {
        {"member card", member, {}, CashierQRCode::Kind::MemberCard, 0, 0, {}, {}, {}},
        {"temporary card, UTF-8 name", qrCode(QStringLiteral("$(M)$10001;77;x;%E5%BC%A0%E4%B8%89;13800000000")), {},
         CashierQRCode::Kind::TempCard, 10001, 77, u("张三"), QStringLiteral("13800000000"), {}},
        {"coupon", qrCode(QStringLiteral("$(P)$20002;9;x;%E6%BB%A1100%E5%87%8F20")), {}, CashierQRCode::Kind::MoneyTicket,
         20002, 9, {}, {}, u("满100减20")},
        {"wrong key", qrCode(QStringLiteral("$(P)$20002;9;x;y"), QStringLiteral("another key")), u("当前版本不支持该二维码类别")},
        {"odd digit count", member + QLatin1Char('7'), u("当前版本不支持该二维码类别")},
        {"not hexadecimal", QStringLiteral("hello world!"), u("当前版本不支持该二维码类别")},
        {"unknown marker", qrCode(QStringLiteral("$(Z)$1;2")), u("当前版本不支持该二维码类别")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const CashierQRCode::Payload p = CashierQRCode::Decode(c.scanned, kQRTestKey);
            // A fatal check leaves the test function, so a code that wrongly decodes also ends the
            // remaining cases.
            ASSERT_TRUE(c.refusal.isEmpty()) << "decoded, expected a refusal";
            EXPECT_EQ(p.kind, c.kind);
            EXPECT_EQ(p.scanned, c.scanned);
            EXPECT_EQ(p.shopId, c.shopId);
            EXPECT_EQ(p.id, c.id);
            EXPECT_EQ(p.memberName, c.memberName);
            EXPECT_EQ(p.mobilePhone, c.phone);
            EXPECT_EQ(p.description, c.description);
        } catch (const Exception &e) {
            // Also catches a valid code that is refused: its expected refusal is empty and the
            // message is not.
            EXPECT_EQ(e.message(), c.refusal);
        }
    }
}

TEST(CashierQRCode, ScansDoWhatTheirKindSays)
{
    const QString member = qrCode(QStringLiteral("$(*)$ABC"));
    const QString tempOwn = qrCode(QStringLiteral("$(M)$10001;77;x;%E5%BC%A0%E4%B8%89;138"));
    const QString tempOther = qrCode(QStringLiteral("$(M)$10002;77;x;a;b"));
    const QString ticketOther = qrCode(QStringLiteral("$(P)$20002;9;x;coupon"));
    struct Case
    {
        const char *name;
        QString scanned;
        // Changes the cashier's answers before the scan; a null function keeps the defaults.
        std::function<void(QRCashier &)> arrange;
        QStringList calls;
        QString refusal;
    };
    const QString ask = u("ask 是临时电子会员卡二维码，是否立即登记会员信息并办正式的会员卡？");
    const QString confirmTemp = QStringLiteral("send weixin_tempmembercardconfirm tempcardid=77;cardid=501");
    // A newly made card is looked up by id with the mobile flag on, whereas a member code is
    // looked up by its scanned text with the flag off.
    const QString cardLoad = QStringLiteral("load #(0)#cardid=501 mobile");
    // A term refusal is caught, shown as an error and followed by a second clear, so nothing is
    // thrown. A load that throws does reach the caller, but only after the confirmation for the
    // temporary card was sent, because the formal card already exists by then. For another shop's
    // temporary card the question comes before the refusal; another shop's coupon is refused
    // before anything is asked.
    const Case cases[] = {
        {"electronic card bound by QR", member, nullptr,
         {QStringLiteral("clear"), QStringLiteral("load #(*)#") + member + QStringLiteral(" -"), QStringLiteral("qr-binding")}},
        {"expired card refused by the term check", member, [](QRCashier &c) { c.termRefusal = u("会员卡已过期"); },
         {QStringLiteral("clear"), QStringLiteral("load #(*)#") + member + QStringLiteral(" -"), u("error 会员卡已过期"),
          QStringLiteral("clear")}},
        {"no card found", member, [](QRCashier &c) { c.loads = false; },
         {QStringLiteral("clear"), QStringLiteral("load #(*)#") + member + QStringLiteral(" -")}},
        {"temporary card made formal", tempOwn, nullptr,
         {ask, QStringLiteral("new-card 7 2"), QStringLiteral("clear"), cardLoad, QStringLiteral("qr-binding"), confirmTemp}},
        {"temporary card not wanted", tempOwn, [](QRCashier &c) { c.confirm = false; }, {ask}},
        {"temporary card dialog cancelled", tempOwn, [](QRCashier &c) { c.newCardId = 0; }, {ask, QStringLiteral("new-card 7 2")}},
        {"temporary card bound with a failure is still confirmed", tempOwn, [](QRCashier &c) { c.loadRaises = true; },
         {ask, QStringLiteral("new-card 7 2"), QStringLiteral("clear"), cardLoad, confirmTemp}, u("会员卡不存在")},
        {"temporary card of another shop", tempOther, nullptr, {ask}, u("该临时会员卡不属于本店")},
        {"coupon of another shop", ticketOther, nullptr, {}, u("该电子优惠券不属于本店")},
        {"coupon of another shop allowed", ticketOther, [](QRCashier &c) { c.otherShopTickets = true; },
         {QStringLiteral("ticket coupon"), QStringLiteral("call weixin_moneyticketconfirm ticketshopid=20002;moneyticketid=9"),
          u("inform 该电子优惠券已被用掉")}},
        {"coupon declined", ticketOther, [](QRCashier &c) {
             c.otherShopTickets = true;
             c.acceptTicket = false;
         },
         {QStringLiteral("ticket coupon")}},
        {"empty scan", QString(), nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new cashier for each case, so neither log entries nor changed answers carry over.
        QRCashier cashier;
        if (c.arrange)
            c.arrange(cashier);
        try {
            cashier.handle(c.scanned);
            EXPECT_TRUE(c.refusal.isEmpty()) << "no refusal, expected " << c.refusal.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
        // Stands after the try block so that the steps taken before a refusal are checked too.
        EXPECT_EQ(cashier.calls.join(QLatin1Char('|')).toStdString(), c.calls.join(QLatin1Char('|')).toStdString());
    }
}

TEST(CashierQRCode, NewCardDialogGetsTheDecodedNameAndPhone)
{
    QRCashier cashier;
    cashier.handle(qrCode(QStringLiteral("$(M)$10001;77;x;%E5%BC%A0%E4%B8%89;13800000000")));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(cashier.newCardParams, QStringLiteral("MemberName")), u("张三"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(cashier.newCardParams, QStringLiteral("MobilePhone")), QStringLiteral("13800000000"));
}

TEST(CashierQRCode, KeyFromSecretsAndPasswordRule)
{
    QTemporaryDir dir;
    Secrets secrets(dir.filePath(QStringLiteral("secrets.ini")));
    // None configured: a random key in GUID form, made once and kept; the
    // key the codes were once made with is not it.
    const QString made = CashierQRCode::Key(secrets);
    EXPECT_NE(made, kQRTestKey);
    // Upper-case digits in groups of 8-4-4-4-12, without braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(made).hasMatch()) << made.toStdString();
    // A second object on the same path must find the key, so holding it only in the first object's
    // memory would not pass.
    EXPECT_EQ(Secrets(dir.filePath(QStringLiteral("secrets.ini"))).value(QLatin1String(CashierQRCode::KeyName), QString()), made);
    EXPECT_EQ(CashierQRCode::Key(secrets), made);
    QTemporaryDir other;
    Secrets elsewhere(other.filePath(QStringLiteral("secrets.ini")));
    // A separate secrets file gets a different key, which rules out a fixed default.
    EXPECT_NE(CashierQRCode::Key(elsewhere), made);
    // A configured key is returned as it stands, even when it is not in GUID form; a random one is
    // made only where none is set.
    secrets.setValue(QLatin1String(CashierQRCode::KeyName), QStringLiteral("shop key"));
    EXPECT_EQ(CashierQRCode::Key(secrets), QStringLiteral("shop key"));

    struct Case
    {
        int bandCate;
        const char *param;
        bool skips;
    };
    // The password is skipped only for 6 together with "true"; an empty parameter counts as not
    // set, and "true" has no effect with 1.
    for (const Case &c : {Case{6, "true", true}, Case{6, "false", false}, Case{6, "", false}, Case{1, "true", false}})
        EXPECT_EQ(CashierQRCode::SkipsCardPassword(c.bandCate, QLatin1String(c.param)), c.skips) << c.bandCate << c.param;
}

} // namespace
