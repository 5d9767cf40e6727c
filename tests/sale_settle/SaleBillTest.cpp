#include "SettleFixture.h"

#include "sale/ICashierMembers.h"
#include "sale/ICashierSystem.h"
#include "sale/SaleBill.h"

namespace quellix::test {
namespace {

// The run as a bill at the cashier reads it: every run parameter at its
// default, the settlement's clock, and no switch on.
class BillSystem final : public ICashierSystem
{
public:
    QString RunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    QDateTime Now() override { return settleNow(); }
    QDate BusinessDate() override { return settleNow().date(); }
    int ShopID() override { return 12; }
    int UserID() override { return 7; }
    QString UserName() override { return QStringLiteral("收银员"); }
    bool SystemFlag(int) override { return false; }
    bool HasRight(const QString &) override { return true; }
    void Log(const QString &) override {}
    void SecurityLog(const QString &) override {}
};

// The member service knowing one card: member M's money card C1 with 500
// to spend.
class BillMembers final : public ICashierMembers
{
public:
    int card = 0;
    int member = 0;
    int MemberSetting(int) override { return 0; }
    void LoadCardByCardNO(const QString &cardNo, MemTable &out) override { load(cardNo == QLatin1String("C1"), out); }
    void LoadCardByID(int cardId, MemTable &out) override { load(cardId == card, out); }
    bool CheckCardPassword(int, const QString &, const QString &) override { return true; }
    QString MemberImageFile(const QString &) override { return QString(); }

private:
    void load(bool known, MemTable &out)
    {
        SaleBill::DefineCardFields(out);
        out.open();
        if (known) {
            out.append();
            out.setValue(QStringLiteral("ID"), card);
            out.setValue(QStringLiteral("CardNO"), QStringLiteral("C1"));
            out.setValue(QStringLiteral("MemberID"), member);
            out.setValue(QStringLiteral("MemberName"), QStringLiteral("赵六"));
            out.setValue(QStringLiteral("SaleType"), 1);
            out.setValue(QStringLiteral("Status"), 0);
            out.setValue(QStringLiteral("Balance2"), 500);
            out.post();
        }
        out.first();
    }
};

// Bills of each kind (the cashier's two styles, a guest or member M with his
// money card) driven through the bill object alone, as the windows drive it.
class SaleBillTest : public SettleTest
{
protected:
    void SetUp() override
    {
        SettleTest::SetUp();
        members.card = int(card);
        members.member = int(member);
    }
    // A saved bill of 100 with two services and two of product 1, of a guest
    // or of member M's card.
    int storedBill(const QString &code, bool ofMember)
    {
        const int id = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, dtmCreateTime, dtmFillDate, intIsAccount,"
                                             " intBackOut, intBuyerType, intCardID, vhrBuyerCardCode, decSaleTotal,"
                                             " decDiscountTotal, decAccountReceivable) values (?, ?, ?, ?, 0, 0, ?, ?, ?, 100, 100, 100)"),
                              {code, QStringLiteral("{G-") + code + QLatin1Char('}'), settleNow(), settleNow(), ofMember ? 3 : 1,
                               ofMember ? QVariant(int(card)) : QVariant(0),
                               ofMember ? QStringLiteral("C1") : QString()});
        for (const auto &[type, item, amount, total] : {std::tuple{1, 11, 1.0, 40.0}, std::tuple{1, 12, 1.0, 30.0},
                                                        std::tuple{2, 1, 2.0, 30.0}})
            insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, decAmount,"
                                  " decDiscount, decDiscountTotal, decTotal) values (?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                   {id, type, item, QStringLiteral("I%1").arg(item), u("项目"), amount, total, total});
        return id;
    }
    std::unique_ptr<SaleBill> bill(bool newStyle)
    {
        return std::make_unique<SaleBill>(SaleBill::Services{*graph->sale, system, members, *graph->stock, graph->accounts.get()}, newStyle);
    }
    int payRowsOf(int id) { return count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {id}); }

    BillSystem system;
    BillMembers members;
};

TEST_F(SaleBillTest, EachKindSettlesVoidsAndOpensAgainWithoutAWindow)
{
    struct Case
    {
        const char *name;
        bool newStyle;
        bool ofMember;
    };
    const QList<Case> cases{
        {"GuestNewStyle", true, false},
        {"MemberNewStyle", true, true},
        {"GuestOldStyle", false, false},
        {"MemberOldStyle", false, true},
    };
    int number = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = storedBill(QStringLiteral("%1").arg(++number, 6, 10, QLatin1Char('0')), c.ofMember);
        const QList<double> cardBefore = cardOnServer();
        const double inStock = productAmount(1);

        // Opened: the lines, the bound card and what the payment asks for.
        std::unique_ptr<SaleBill> open = bill(c.newStyle);
        ASSERT_TRUE(open->Open(id));
        EXPECT_EQ(open->Lines() != nullptr, c.newStyle);
        if (c.newStyle)
            EXPECT_DOUBLE_EQ(open->Lines()->GetDiscountTotal(), 100);
        EXPECT_EQ(open->Card().cardId, c.ofMember ? int(card) : 0);
        BillMultiPay &pay = open->Pay();
        EXPECT_DOUBLE_EQ(pay.GetShouldPayMoney(), 100);
        EXPECT_EQ(pay.lines().first().payMode, c.ofMember ? int(pmMoneyCard) : int(pmCash));
        ASSERT_TRUE(pay.TypeAmount(0, 100).posted);
        EXPECT_EQ(open->PaymentGap(), SaleCashierRules::PaymentGap::None);

        const SaleSettlement::Outcome outcome = open->Settle(*graph->settlement, false);
        EXPECT_TRUE(outcome.settled);
        EXPECT_TRUE(outcome.warnings.isEmpty()) << outcome.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(open->IsSettled());
        EXPECT_EQ(cardOnServer()[0], cardBefore[0] - (c.ofMember ? 100 : 0));
        EXPECT_DOUBLE_EQ(productAmount(1), inStock - 2);
        EXPECT_EQ(payRowsOf(id), 1);
        open.reset();

        // Opened again: settled, its payment read back from the stored rows;
        // then voided.
        std::unique_ptr<SaleBill> settled = bill(c.newStyle);
        ASSERT_TRUE(settled->Open(id));
        EXPECT_TRUE(settled->IsSettled());
        EXPECT_TRUE(settled->Pay().IsStoredBillView());
        EXPECT_DOUBLE_EQ(settled->Pay().PaidMoney(), 100);
        settled->Void(*graph->settlement, false);
        settled.reset();
        EXPECT_EQ(cardOnServer(), cardBefore);
        EXPECT_DOUBLE_EQ(productAmount(1), inStock);
        EXPECT_EQ(payRowsOf(id), 0);

        // Opened once more: voided, nothing paid.
        std::unique_ptr<SaleBill> voided = bill(c.newStyle);
        ASSERT_TRUE(voided->Open(id));
        EXPECT_TRUE(voided->IsVoided());
        EXPECT_DOUBLE_EQ(voided->Pay().PaidMoney(), 0);
        EXPECT_EQ(journalRows(), 0);
    }
}

// The payment tells the bill its real money; the bill computes the
// commission coefficient for the window to show, never asking the window.
TEST_F(SaleBillTest, RealMoneyGivesTheCommissionCoefficient)
{
    const int id = storedBill(QStringLiteral("000200"), false);
    std::unique_ptr<SaleBill> open = bill(true);
    ASSERT_TRUE(open->Open(id));
    std::optional<double> shown;
    open->OnGainMoneyRoteCalculated = [&shown](double rote) { shown = rote; };
    ASSERT_TRUE(open->Pay().TypeAmount(0, 100).posted);
    open->Pay().CalcRealMoney();
    EXPECT_EQ(shown, SaleCashierRules::GainMoneyRote(100, 100));
    open->SetGainMoneyRote(0.5, true);
    EXPECT_DOUBLE_EQ(open->Value(QStringLiteral("decGainMoneyRote")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(open->Lines()->GainMoneyRote, 0.5);
}

// The payment and its card dialogs read the bill's cards in typed records:
// a card the member service knows from its row, on a package bill any card
// from its money accounts on the server, and the member's credit account;
// the pay lines take them as they are.
TEST_F(SaleBillTest, TheCardLookUpAnswersInTypedRecords)
{
    svrExec(QStringLiteral("INSERT INTO SvrCreditAccounts (MemberID, MemberCode, MemberName, AccountSurplus, CreditLimitMoney)"
                           " VALUES (?, 'M1', ?, -40, 200)"),
            {member, u("赵六")});
    const qint64 packageType = svrExec(
        QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, 'T3', ?, 3)"), {u("通卡")});
    const int package = int(svrExec(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, MemberID, CardTypeID, AccountSurplus,"
                                                   " FundSurplus, Cent) VALUES (12, 'C3', ?, ?, 300, 250, 15)"),
                                    {member, packageType}));
    std::unique_ptr<SaleBill> open = bill(true);
    IPayCardLookUp &cards = *open;

    const std::optional<PayCardInfo> own = cards.CardInfo(int(card));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->cardID, int(card));
    EXPECT_EQ(own->memberID, int(member));
    EXPECT_EQ(own->cardNo, QStringLiteral("C1"));
    EXPECT_EQ(own->memberName, u("赵六"));
    EXPECT_TRUE(own->moneyCard);
    EXPECT_FALSE(own->timeCard);
    EXPECT_DOUBLE_EQ(own->validSurplusMoney, 500);
    EXPECT_FALSE(cards.CardInfo(int(card) + 100).has_value());
    EXPECT_EQ(cards.FindCardByNumber(QStringLiteral("C1")), int(card));
    EXPECT_EQ(cards.FindCardByNumber(QStringLiteral("C9")), 0);
    // A card the bill has not bound offers no count items.
    EXPECT_TRUE(cards.PackageTimeItems(package).isEmpty());

    const std::optional<MemberCreditAccount> credit = cards.MemberCreditInfo(int(member));
    ASSERT_TRUE(credit.has_value());
    EXPECT_GT(credit->accountID, 0);
    EXPECT_DOUBLE_EQ(credit->accountSurplus, -40);
    EXPECT_DOUBLE_EQ(credit->limitMoney, 200);
    EXPECT_TRUE(credit->canUsed);
    EXPECT_EQ(credit->memberName, u("赵六"));
    EXPECT_DOUBLE_EQ(open->MemberCreditBalance(int(member)).toDouble(), 40);

    BillMultiPay &pay = open->Pay();
    pay.totals().shouldPayMoney = 100;
    pay.ResetLines();
    pay.lines()[0].payMode = pmMoneyCard;
    pay.SetLineMoneyCard(0, int(card), false);
    EXPECT_EQ(pay.lines().first().cardNo, QStringLiteral("C1"));
    EXPECT_DOUBLE_EQ(pay.lines().first().cardSurplusMoney, 500);
    const int owed = pay.AddLine(pmMemberCredit);
    pay.SetLineCreditMember(owed, int(member), true);
    EXPECT_EQ(pay.lines().at(owed).memberName, u("赵六"));
    EXPECT_DOUBLE_EQ(pay.lines().at(owed).creditSurplus, -40);
    EXPECT_EQ(pay.lines().at(owed).creditLimit, std::optional<double>(200));
    EXPECT_DOUBLE_EQ(pay.lines().at(owed).payMoney, 100);

    // On a package bill the server's money accounts answer for every card.
    open->Card().saleKind = 3;
    const std::optional<PayCardInfo> packageCard = cards.CardInfo(package);
    ASSERT_TRUE(packageCard.has_value());
    EXPECT_EQ(packageCard->cardNo, QStringLiteral("C3"));
    EXPECT_EQ(packageCard->cardTypeName, u("通卡"));
    EXPECT_FALSE(packageCard->moneyCard);
    EXPECT_FALSE(packageCard->timeCard);
    EXPECT_DOUBLE_EQ(packageCard->validSurplusMoney, 300);
    EXPECT_DOUBLE_EQ(packageCard->totalAccountSurplus, 300);
    EXPECT_DOUBLE_EQ(packageCard->centSurplus, 15);
    const std::optional<PayCardInfo> moneyCard = cards.CardInfo(int(card));
    ASSERT_TRUE(moneyCard.has_value());
    EXPECT_TRUE(moneyCard->moneyCard);
    EXPECT_FALSE(moneyCard->timeCard);
}

} // namespace
} // namespace quellix::test
