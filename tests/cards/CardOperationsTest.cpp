/*
 * Drives the member card pages the way a cashier would, by number, password and amount, and checks
 * both sides of the result: the outcome shown to the cashier and the rows left on the server and
 * in the local database. Each test builds its own CardOperations, so bill codes, failure counts
 * and recalculation logs start afresh. Most clicks get a new form, because a loaded form is tied
 * to its card; the tests that load first and click later reuse one on purpose. Refusal tests also
 * check that nothing moved.
 */
#include "CardOperationsFixture.h"

#include "core/tools/Tvx_StrTools.h"
#include "server/ScriptedAnswer.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quellix;
using test::CardOperations;
using test::u;

namespace {

using Input = MemberCardManage::DepositInput;

// Without a second argument the card is credited with exactly what was paid. paidInput(200, 250)
// is 200 taken from the member and 250 put on the card, a gift of 50.
Input paidInput(double paid, std::optional<double> credited = std::nullopt)
{
    Input in;
    in.paid = paid;
    in.credited = credited ? credited : std::optional<double>(paid);
    return in;
}

} // namespace

// ---- finding the card -------------------------------------------------------------

TEST(CardOperationsLoad, EachRefusalOfTheCardCheckOnEveryPage)
{
    CardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType);
    const int noTopUp = m.cardType(1, u("不续充卡"), 0, 0, 0);
    m.card(QStringLiteral("8002"), noTopUp);
    // Each row has one fault. Card 8002 is given its right password, so only its type can refuse
    // it, on the withdrawal page as well as on deposit. The last row reaches the password message,
    // which shows that its number was found.
    const struct
    {
        MemberCardManage::Page page;
        const char *number;
        const char *password;
        const char *message;
    } cases[] = {
        {MemberCardManage::pgLoss, "", "111", "会员卡卡号不能为空"},
        {MemberCardManage::pgLoss, "9999", "111", "会员卡号不正确"},
        {MemberCardManage::pgLoss, "8001", "112", "会员卡密码输入不正确,请重试."},
        {MemberCardManage::pgWithdrawal, "8002", "111", "该卡已被设置为不能续卡充值"},
        {MemberCardManage::pgDeposit, "8002", "111", "该卡已被设置为不能续卡充值"},
        // Full-width digits are read as the card's number.
        {MemberCardManage::pgLoss, "８００１", "112", "会员卡密码输入不正确,请重试."},
    };
    for (const auto &c : cases) {
        // A new form for each row keeps an earlier load from deciding the next one; HasCard below
        // then shows that the refused card was not kept.
        auto f = m.form(c.page);
        const MemberCardManage::Outcome o = f->LoadCardByNO(u(c.number), u(c.password));
        EXPECT_FALSE(o.ok) << c.number;
        EXPECT_EQ(o.message, u(c.message)) << c.number;
        EXPECT_FALSE(f->HasCard());
        // The wait a wrong password earns passes before the next case.
        m.passPasswordWait();
    }
    // Only the number without a card offers the operation log.
    EXPECT_EQ(m.unknownNumbers, QStringList{QStringLiteral("9999")});
}

TEST(CardOperationsLoad, TheDepositPageAsksThePasswordOnlyWithItsSetting)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    // With the setting off, the empty entry below loads a card whose password is 111, so the
    // password is not looked at.
    m.dm->SetNeedCardPwdOfSaveMoney(false);
    auto deposit = m.form(MemberCardManage::pgDeposit);
    EXPECT_FALSE(deposit->NeedsPassword());
    EXPECT_TRUE(deposit->LoadCardByNO(QStringLiteral("8001"), QString()).ok);
    EXPECT_EQ(deposit->cardText(QStringLiteral("MemberName")), u("张三"));
    m.dm->SetNeedCardPwdOfSaveMoney(true);
    // This one form goes through the whole sequence: empty entry, wrong entry, right entry, then
    // another number. No card has number 8003, yet the last answer is the mismatch message, so the
    // loaded card is compared before any lookup by number.
    auto again = m.form(MemberCardManage::pgDeposit);
    // An empty entry on a card with a password is asked for and counts no
    // try; a wrong one is counted.
    EXPECT_EQ(again->LoadCardByNO(QStringLiteral("8001"), QString()).message, u("请输入密码"));
    EXPECT_FALSE(again->HasCard());
    EXPECT_EQ(m.guard->Failures(card), 0);
    EXPECT_EQ(again->LoadCardByNO(QStringLiteral("8001"), QStringLiteral("112")).message,
              u("会员卡密码输入不正确,请重试."));
    // The one failure counted is the 112 entry; the empty entry before it left the count at 0.
    EXPECT_EQ(m.guard->Failures(card), 1);
    m.passPasswordWait();
    EXPECT_TRUE(again->LoadCardByNO(QStringLiteral("8001"), QStringLiteral("111")).ok);
    // A loaded card must still be the one whose number is typed.
    EXPECT_EQ(again->LoadCardByNO(QStringLiteral("8003"), QStringLiteral("111")).message, u("会员卡卡号输入有误"));
}

// A card without a password is checked with the empty entry and loads with
// it on every page that asks, however often: nothing is counted against it.
TEST(CardOperationsLoad, ACardWithoutAPasswordLoadsWithAnEmptyEntryOnEveryPageThatAsks)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100, 0, QString());
    m.dm->SetNeedCardPwdOfSaveMoney(true);
    int asking = 0;
    // Walks the pages by their enum values, so it relies on pgDeposit to pgPoints being
    // consecutive. A page added between them is covered without a change here.
    for (int p = MemberCardManage::pgDeposit; p <= MemberCardManage::pgPoints; ++p) {
        const auto page = static_cast<MemberCardManage::Page>(p);
        // One round more than MaxTries: if an empty entry were counted as a wrong password, the
        // card would reach its limit inside this loop and a later load would fail.
        for (int i = 0; i <= CardPasswordGuard::MaxTries; ++i) {
            auto f = m.form(page);
            if (!f->NeedsPassword())
                break;
            // Counts a page once, in its first round, however many rounds follow.
            asking += i == 0;
            const MemberCardManage::Outcome o = f->LoadCardByNO(QStringLiteral("8001"), QString());
            EXPECT_TRUE(o.ok) << p << ": " << o.message.toStdString();
            EXPECT_TRUE(o.message.isEmpty()) << p << ": " << o.message.toStdString();
            EXPECT_EQ(f->cardText(QStringLiteral("MemberName")), u("张三")) << p;
        }
    }
    // The break above would quietly skip a page that does not ask. This count makes sure that
    // every page in the range did ask and was really tried.
    EXPECT_EQ(asking, MemberCardManage::pgPoints - MemberCardManage::pgDeposit + 1);
    EXPECT_EQ(m.guard->Failures(card), 0);
    EXPECT_FALSE(m.guard->IsLocked(card));
}

// ---- deposit ----------------------------------------------------------------------

TEST(CardOperationsDeposit, ChecksRunInOrderAndStopAtTheFirst)
{
    CardOperations m;
    // A credit account in debt has a negative surplus, so -300 means that the member owes 300.
    // Card 8001 is healthy, 8002 is a count card and 8003 is disabled by state 1; the rows below
    // choose between them.
    const int owing = m.card(QStringLiteral("8001"), m.moneyType);
    m.creditAccount(m.member, 1000);
    m.svrExec(QStringLiteral("UPDATE SvrCreditAccounts SET AccountSurplus=-300 WHERE MemberID=?"), {m.member});
    m.card(QStringLiteral("8002"), m.countType, 0, 0);
    const int lost = m.card(QStringLiteral("8003"), m.moneyType);
    m.svrExec(QStringLiteral("UPDATE SvrCards SET State=1 WHERE ID=?"), {lost});
    const auto in = [](std::optional<double> paid, std::optional<double> credited, double repayment = 0,
                       double points = 0) {
        Input i;
        i.paid = paid;
        i.credited = credited;
        i.repayment = repayment;
        i.points = points;
        return i;
    };
    // The numbers isolate one check each. A repayment of 300.01 is under the 400 paid and a cent
    // over the debt of 300; a repayment of 200 is under the debt and over the 100 paid. The
    // credited amount is a cent over the limit of ten million. NaN and infinity get rows of their
    // own because every ordered comparison with NaN is false, so range checks alone can let it
    // through.
    const struct
    {
        const char *card;
        Input input;
        const char *message;
    } cases[] = {
        {"8003", in(100, 100), "会员卡已经禁用"},
        {"8001", in(std::nullopt, 100), "请输入存款实收金额"},
        {"8001", in(0, 100), "请输入存款实收金额"},
        {"8001", in(100, std::nullopt), "请输入充值金额"},
        {"8001", in(100, 0), "卡充值金额必须大于0"},
        {"8001", in(100, 10000000.01), "卡充值金额已大于1000万，请检查存款金额"},
        {"8001", in(100, 100, -1), "挂账还款额不能小于0"},
        {"8001", in(400, 400, 300.01), "挂账还款额不得大于会员挂账总额"},
        {"8001", in(100, 100, 200), "挂账还款额不得大于本次充值实收金额"},
        {"8002", in(100, 100, 0, 5), "次卡不能送积分"},
        {"8001", in(std::numeric_limits<double>::quiet_NaN(), 100), "金额有误"},
        {"8001", in(std::numeric_limits<double>::infinity(), 100), "金额有误"},
        {"8001", in(100, std::numeric_limits<double>::quiet_NaN()), "金额有误"},
        {"8001", in(100, 100, std::numeric_limits<double>::quiet_NaN()), "金额有误"},
        {"8001", in(100, 100, 0, std::numeric_limits<double>::infinity()), "金额有误"},
    };
    for (const auto &c : cases) {
        // DepositClick loads the card itself, so no LoadCardByNO is needed first, and the card's
        // own refusals come out of the same call.
        auto f = m.form(MemberCardManage::pgDeposit);
        const MemberCardManage::Outcome o = f->DepositClick(u(c.card), QStringLiteral("111"), c.input);
        EXPECT_EQ(o.message, u(c.message)) << c.message;
        EXPECT_FALSE(o.ok);
    }
    // Paying on credit while repaying credit is refused before any check.
    Input onCredit = paidInput(100);
    // A single cent of repayment is enough to clash with paying on credit.
    onCredit.repayment = 0.01;
    onCredit.payMode = 10;
    EXPECT_EQ(m.form(MemberCardManage::pgDeposit)->DepositClick(QStringLiteral("8001"), QStringLiteral("111"), onCredit).message,
              u("不能在使用会员挂账结算的同时进行挂账还款"));
    Input mixed = paidInput(100);
    // In a mixed payment the credit share sits inside the text, here 50 under PayMode_10. It has
    // to be found there, and it is refused with a message of its own.
    mixed.repayment = 0.01;
    mixed.payMode = 10000;
    mixed.mixedText = QStringLiteral("PayMode_1=50;PayMode_10=50");
    EXPECT_EQ(m.form(MemberCardManage::pgDeposit)->DepositClick(QStringLiteral("8001"), QStringLiteral("111"), mixed).message,
              u("不能在使用会员挂账结算存款的同时进行挂账还款"));
    // After all the refusals card 8001 still has its 300 and no bill exists: the checks run before
    // anything is booked.
    EXPECT_EQ(m.money(owing), 300);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
}

// Paid and credited amounts differ here so that each stored figure shows which of the two it took.
TEST(CardOperationsDeposit, AMoneyCardDepositBooksBillsOperationAndRecalculations)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    auto f = m.form(MemberCardManage::pgDeposit);
    int gainRecord = 0;
    // The callback must be in place before the form is built from the services. It keeps the id it
    // is handed, which is used below to find the operation record.
    MemberCardManageServices s = m.services();
    s.saveGainRoles = [&](int record) {
        gainRecord = record;
        return 1;
    };
    MemberCardManage form(s, MemberCardManage::pgDeposit);
    const MemberCardManage::Outcome o = form.DepositClick(QStringLiteral("8001"), QStringLiteral("111"), paidInput(200, 250));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.message, u("会员【张三】的【8001】号卡,本次成功存款【￥250.00】元"));
    EXPECT_TRUE(o.warnings.isEmpty()) << o.warnings.join(QLatin1Char('|')).toStdString();
    // The card grows by the credited amount, 300 + 250 = 550, while the bill's fund money and the
    // operation record hold the 200 paid.
    EXPECT_EQ(m.money(card), 550);
    EXPECT_EQ(m.local(QStringLiteral("select decFUNDMoney from SaveMoneyBill")).toDouble(), 200);
    EXPECT_EQ(m.local(QStringLiteral("select intType || '/' || decMoney from Card_OperateRecords where intID=?"), {gainRecord}).toString(),
              QStringLiteral("2/200.0"));
    // These are looked for as parts of the joined log. The space after "task 10" stands where the
    // card's id follows; the exact entry, with its dates, is checked next.
    for (const char *task : {"task 1 0", "task 12 0", "task 10 ", "task 3 0", "task 7 0"})
        EXPECT_TRUE(m.backCalcs.join(QLatin1Char('|')).contains(QString::fromLatin1(task))) << task;
    EXPECT_TRUE(m.backCalcs.contains(QStringLiteral("task 10 %1 2026-12-14 2026-12-15").arg(card)));
    // The form waits for the next card.
    EXPECT_FALSE(form.HasCard());
}

// A count card is sold by the amount paid. Uses are paid times rate over price, cut to a whole
// number: 50 * 10 / 30 = 16.67 gives 16. The credited 999 has no effect, as the bill shows 50 as
// account money.
TEST(CardOperationsDeposit, ACountCardBuysWholeUsesAndAZeroPricePerUseBooksNothing)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8002"), m.countType, 0, 0);
    const MemberCardManage::Outcome o = m.form(MemberCardManage::pgDeposit)->DepositClick(
        QStringLiteral("8002"), QStringLiteral("111"), paidInput(50, 999));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(m.local(QStringLiteral("select intTime || '/' || decAccountMoney from SaveMoneyBill")).toString(),
              QStringLiteral("16/50.0"));
    EXPECT_EQ(m.server(QStringLiteral("SELECT TimeSurplus FROM SvrCards WHERE ID=?"), {card}).toInt(), 16);

    // A price of 0 would be the divisor in that sum, so the deposit is refused. The bill count
    // stays at 1, the one from the first card.
    const int free = m.cardType(2, u("无价次卡"), 0, 10);
    m.card(QStringLiteral("8009"), free, 0, 0);
    const MemberCardManage::Outcome zero = m.form(MemberCardManage::pgDeposit)->DepositClick(
        QStringLiteral("8009"), QStringLiteral("111"), paidInput(50));
    EXPECT_FALSE(zero.ok);
    EXPECT_EQ(zero.message, u("次卡的每次金额为0，无法计算充值次数"));
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 1);
    // The same sum without a remainder: 60 * 10 / 30 = 20.
    EXPECT_EQ(MemberCardManage::CountCardTimes(60, 10, 30), 20);
}

// A price of -30 would not fail as a division but would give about -16 uses, so a test for zero
// alone is not enough. It shares the zero price's message.
TEST(CardOperationsDeposit, ANegativePricePerUseIsRefusedBeforeAnythingIsBooked)
{
    CardOperations m;
    const int negative = m.cardType(2, u("负价次卡"), -30, 10);
    const int card = m.card(QStringLiteral("8010"), negative, 0, 0);
    const MemberCardManage::Outcome o = m.form(MemberCardManage::pgDeposit)->DepositClick(
        QStringLiteral("8010"), QStringLiteral("111"), paidInput(50));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, u("次卡的每次金额为0，无法计算充值次数"));
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
    EXPECT_EQ(m.server(QStringLiteral("SELECT TimeSurplus FROM SvrCards WHERE ID=?"), {card}).toInt(), 0);
    // Called directly, the calculation reports the bad price by throwing; the click above turns
    // the same case into an ordinary refusal.
    EXPECT_THROW(MemberCardManage::CountCardTimes(50, 10, -30), Exception);
}

// Pins the text lines a package deposit is made of. Their order and account numbers are checked
// field by field, so a swapped argument shows up.
TEST(CardOperationsDeposit, APackageCardSendsMoneyPointsAndPresentLinesInThatOrder)
{
    const QStringList lines = MemberCardManage::PackageFundLines(120, 100, 20, 10);
    // Joins six named values of a line with slashes. A value that is empty or absent leaves
    // nothing between two slashes, as ACateID does in the first line: 1/-1//120/100/0.
    const auto text = [](const QString &line) {
        QStringList parts;
        for (const char *name : {"AccountCate", "ItemID", "ACateID", "Money", "FundMoney", "FundTime"})
            parts << Tvx_StrTools::GetParamValue(line, QString::fromLatin1(name));
        return parts.join(QLatin1Char('/'));
    };
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(text(lines[0]), QStringLiteral("1/-1//120/100/0"));
    EXPECT_EQ(text(lines[1]), QStringLiteral("4/0/-1/20/0/0"));
    EXPECT_EQ(text(lines[2]), QStringLiteral("4/0/-2/10/0/0"));
    // Zero amounts add no line of their own, so only the money line is left. The next check shows
    // that fractions survive in both amounts: 50.5 and 50.25.
    EXPECT_EQ(MemberCardManage::PackageFundLines(50.5, 50.5, 0, 0).size(), 1);
    EXPECT_EQ(text(MemberCardManage::PackageFundLines(50.5, 50.25, 0, 0)[0]), QStringLiteral("1/-1//50.5/50.25/0"));
}

// Repaying out of a deposit takes two bookings: the money goes onto the card and is then withdrawn
// to the member's credit account.
TEST(CardOperationsDeposit, TheFullRepaymentIsThePaidAmountUpToTheDebtAndIsWithdrawnToTheCredit)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType, 0, 0);
    m.creditAccount(m.member, 1000);
    m.svrExec(QStringLiteral("UPDATE SvrCreditAccounts SET AccountSurplus=-300 WHERE MemberID=?"), {m.member});
    auto f = m.form(MemberCardManage::pgDeposit);
    ASSERT_TRUE(f->LoadCardByNO(QStringLiteral("8001"), QStringLiteral("111")).ok);
    EXPECT_TRUE(f->OwesCredit());
    // The result is the smaller of payment and debt: 200 against a debt of 300 gives 200, and 500
    // gives 300.
    EXPECT_EQ(f->FullRepayment(200), 200);
    EXPECT_EQ(f->FullRepayment(500), 300);

    Input in = paidInput(200);
    in.repayment = f->FullRepayment(200);
    // Clicks on the form that was loaded above, which works because the number typed is still the
    // loaded card's.
    const MemberCardManage::Outcome o = f->DepositClick(QStringLiteral("8001"), QStringLiteral("111"), in);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_TRUE(o.warnings.isEmpty()) << o.warnings.join(QLatin1Char('|')).toStdString();
    // The card gets 200 and gives 200 back, so it ends at 0, while the debt shrinks from 300 to
    // 100. The withdrawal record and recalculation task 5 below come from the second booking.
    EXPECT_EQ(m.money(card), 0);
    EXPECT_EQ(m.server(QStringLiteral("SELECT AccountSurplus FROM SvrCreditAccounts WHERE MemberID=?"), {m.member}).toDouble(), -100);
    EXPECT_EQ(m.local(QStringLiteral("select decMoney || '/' || intTimeSurplus from Card_WithdrawalRecords")).toString(),
              QStringLiteral("200.0/0"));
    EXPECT_TRUE(m.backCalcs.contains(QStringLiteral("task 5 0 2026-12-14 2026-12-15")));
}

// ---- withdrawal ---------------------------------------------------------------------

TEST(CardOperationsWithdrawal, ChecksCompareTheWithdrawableMoneyAtCents)
{
    CardOperations m;
    // The card holds 300, but only its 100 of paid money can be withdrawn; that is the limit the
    // rows below test.
    m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    m.card(QStringLiteral("8002"), m.countType, 0, 0, 3);
    // 100.01 is the smallest amount in cents over the limit. 1e300 is finite and still gets the
    // invalid-amount message, not the one for too little money. The focus tells the page which
    // field to return to; a count card has none, since no other amount would help.
    const struct
    {
        const char *card;
        std::optional<double> amount;
        const char *message;
        MemberCardManage::Focus focus;
    } cases[] = {
        {"8002", 10.0, "会员卡为次卡,不能取款", MemberCardManage::fcNone},
        {"8001", std::nullopt, "取款金额必须大于零", MemberCardManage::fcAmount},
        {"8001", 0.0, "取款金额必须大于零", MemberCardManage::fcAmount},
        {"8001", 100.01, "可取金额不足", MemberCardManage::fcAmount},
        {"8001", std::numeric_limits<double>::quiet_NaN(), "金额有误", MemberCardManage::fcAmount},
        {"8001", std::numeric_limits<double>::infinity(), "金额有误", MemberCardManage::fcAmount},
        {"8001", 1e300, "金额有误", MemberCardManage::fcAmount},
    };
    for (const auto &c : cases) {
        const MemberCardManage::Outcome o =
            m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(u(c.card), QStringLiteral("111"), c.amount, false);
        EXPECT_EQ(o.message, u(c.message)) << c.message;
        EXPECT_EQ(o.focus, c.focus) << c.message;
    }
    // 100.004 is 100.00 at cents: it passes.
    const MemberCardManage::Outcome o =
        m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 100.004, false);
    EXPECT_TRUE(o.ok) << o.message.toStdString();
}

// A withdrawal lowers both figures by the same 40: the card from 300 to 260 and its paid money
// from 100 to 60.
TEST(CardOperationsWithdrawal, ToCashWritesTheRecordWithTheSurplusesAfterIt)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    const MemberCardManage::Outcome o =
        m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 40, false);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.message, u("操作成功"));
    EXPECT_EQ(m.money(card), 260);
    // The record stores the surpluses after the withdrawal, and 000001 is the first bill code of a
    // fresh fixture.
    EXPECT_EQ(m.local(QStringLiteral("select vhrBillCode || '/' || decMoney || '/' || decFundSurplus || '/' || decAccountSurplus"
                                     " || '/' || vhrCardNO from Card_WithdrawalRecords")).toString(),
              QStringLiteral("000001/40.0/60.0/260.0/8001"));
    EXPECT_TRUE(m.backCalcs.contains(QStringLiteral("group 2 2026-12-14")));
}

// The 50 leaves the card and lowers the debt from 80 to 30 in one operation. The local record then
// holds the surpluses after it, 250 and 50.
TEST(CardOperationsWithdrawal, ToTheMembersCreditRepaysItWithTheServersSurpluses)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    m.creditAccount(m.member, 1000);
    m.svrExec(QStringLiteral("UPDATE SvrCreditAccounts SET AccountSurplus=-80 WHERE MemberID=?"), {m.member});
    const MemberCardManage::Outcome o =
        m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 50, true);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(m.money(card), 250);
    EXPECT_EQ(m.server(QStringLiteral("SELECT AccountSurplus FROM SvrCreditAccounts WHERE MemberID=?"), {m.member}).toDouble(), -30);
    EXPECT_EQ(m.local(QStringLiteral("select decAccountSurplus || '/' || decFundSurplus from Card_WithdrawalRecords")).toString(),
              QStringLiteral("250.0/50.0"));
    // A withdrawal to cash was checked for group 2 alone; one that goes to credit must queue
    // groups 4 and 6 as well.
    for (const char *group : {"group 4 2026-12-14", "group 6 2026-12-14", "group 2 2026-12-14"})
        EXPECT_TRUE(m.backCalcs.contains(QString::fromLatin1(group))) << group;

    // More than the member owes: the server refuses, nothing moves.
    const MemberCardManage::Outcome over =
        m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 40, true);
    // The card still has 50 it could give, so it is the remaining debt of 30 that stops these 40.
    // The server's reason is shown behind the form's own prefix.
    EXPECT_EQ(over.message, u("取款操作失败：还款金额超出会员挂账欠款"));
    EXPECT_EQ(m.money(card), 250);
}

// The server booked and the record could not be written (a full disk): the
// journal row keeps the withdrawal's key, and the retry the cashier is told
// of, or the next start, writes the record once under it; no repair row
// beside it would have the manager book it again.
TEST(CardOperationsWithdrawal, AServerWithdrawalWithoutItsLocalRecordIsWrittenOnceByTheRetryOrTheNextStart)
{
    // Each way of recovery needs a fixture of its own, because the first would already have closed
    // the journal row.
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry);
        CardOperations m;
        const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
        // The trigger aborts each insert into the records table, so the failure comes after the
        // server has booked and only on the local side.
        m.db->exec(QStringLiteral("create trigger no_withdrawals before insert on Card_WithdrawalRecords"
                                  " begin select raise(abort, 'disk full'); end"));
        const MemberCardManage::Outcome o =
            m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 40, false);
        EXPECT_FALSE(o.ok);
        // The message must carry the bill code and tell the cashier to withdraw the same amount
        // again, since the retry is matched to the open withdrawal.
        EXPECT_TRUE(o.message.startsWith(u("取款已在服务端完成（单据号000001），但本地取款单保存失败："))) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(u("以相同的金额再次取款"))) << o.message.toStdString();
        // The server has already taken the 40. What is left to do is kept as one journal row.
        EXPECT_EQ(m.money(card), 260);
        EXPECT_EQ(m.local(QStringLiteral("select count(*) from Card_AccountRepairRecords")).toInt(), 0);
        EXPECT_EQ(m.local(QStringLiteral("select count(*) from Card_WithdrawalJournal")).toInt(), 1);

        m.db->exec(QStringLiteral("drop trigger no_withdrawals"));
        if (retry) {
            // Same card and same amount as before. A second booking on the server would leave 220,
            // so the 260 checked below proves that the open withdrawal was finished instead.
            const MemberCardManage::Outcome again =
                m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(QStringLiteral("8001"), QStringLiteral("111"), 40, false);
            ASSERT_TRUE(again.ok) << again.message.toStdString();
        } else {
            // Stands for the next program start: open journal rows are settled without any click,
            // and one is reported.
            EXPECT_EQ(m.dm->ResolveOpenWithdrawals().size(), 1);
        }
        EXPECT_EQ(m.money(card), 260);
        // group_concat would list a second record after a comma, so this one value checks the
        // number of records, the bill code and the surplus together. The journal must be empty
        // afterwards, or the withdrawal would be taken up again.
        EXPECT_EQ(m.local(QStringLiteral("select group_concat(vhrBillCode || '/' || decAccountSurplus) from Card_WithdrawalRecords"))
                      .toString(),
                  QStringLiteral("000001/260.0"));
        EXPECT_EQ(m.local(QStringLiteral("select count(*) from Card_WithdrawalJournal")).toInt(), 0);
    }
}

// ---- loss, activation, change, return -------------------------------------------------

TEST(CardOperationsStatus, LossActivationAndTheirRefusals)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    // Makes a new form for each step, so every click reads the card's present state from the
    // server. The steps build on one another: normal, lost, refused as already disabled, active
    // again.
    const auto run = [&](MemberCardManage::Page page) {
        auto f = m.form(page);
        return page == MemberCardManage::pgLoss ? f->ReportLossClick(QStringLiteral("8001"), QStringLiteral("111"))
                                                : f->ActivateClick(QStringLiteral("8001"), QStringLiteral("111"));
    };
    EXPECT_EQ(run(MemberCardManage::pgActivate).message, u("会员卡状态正常"));
    EXPECT_EQ(run(MemberCardManage::pgLoss).message, u("操作成功"));
    EXPECT_EQ(m.state(card), 1);
    EXPECT_EQ(run(MemberCardManage::pgLoss).message, u("会员卡已经禁用"));
    EXPECT_EQ(run(MemberCardManage::pgActivate).message, u("操作成功"));
    EXPECT_EQ(m.state(card), 0);
    // The operator's name sent with the loss report is the one the fixture's context supplies.
    EXPECT_EQ(m.main->received(QStringLiteral("LossMemberCard")).last().arg(QStringLiteral("opman")), u("店长"));
}

// Loss, activation and a card change ask first; "No" leaves the card as it was.
TEST(CardOperationsStatus, LossActivationAndChangeAskFirst)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    // The rows share one card and depend on their order: the confirmed loss leaves state 1, which
    // activation needs, and activation restores the 0 that the change starts from.
    const struct
    {
        MemberCardManage::Page page;
        int stateBefore;
        const char *question;
    } cases[] = {
        {MemberCardManage::pgLoss, 0, "是否确定要挂失会员卡【8001】?"},
        {MemberCardManage::pgActivate, 1, "是否确定要激活会员卡【8001】?"},
        {MemberCardManage::pgChange, 0, "是否确定将会员卡【8001】换为新卡【8100】?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.question);
        const auto run = [&] {
            auto f = m.form(c.page);
            return c.page == MemberCardManage::pgLoss ? f->ReportLossClick(QStringLiteral("8001"), QStringLiteral("111"))
                   : c.page == MemberCardManage::pgActivate
                       ? f->ActivateClick(QStringLiteral("8001"), QStringLiteral("111"))
                       : f->ChangeCardClick(QStringLiteral("8001"), QStringLiteral("111"), QStringLiteral("8100"),
                                            QStringLiteral("1"), QStringLiteral("1"));
        };
        ASSERT_EQ(m.state(card), c.stateBefore);
        // The list collects questions from every form of the test, so it is emptied here to show
        // that this click asked exactly once.
        m.questions.clear();
        m.answerYes = false;
        const MemberCardManage::Outcome kept = run();
        EXPECT_FALSE(kept.ok);
        // An empty message marks a choice made by the cashier; there is no error to show.
        EXPECT_TRUE(kept.message.isEmpty());
        EXPECT_EQ(m.questions, QStringList{u(c.question)});
        EXPECT_EQ(m.state(card), c.stateBefore);
        m.answerYes = true;
        EXPECT_EQ(run().message, u("操作成功"));
    }
    EXPECT_EQ(m.state(card), 0);
    // The change keeps the card's row and id and gives it a new number, which is why it is still
    // found by the old id.
    EXPECT_EQ(m.server(QStringLiteral("SELECT CardNO FROM SvrCards WHERE ID=?"), {card}).toString(), QStringLiteral("8100"));
}

TEST(CardOperationsStatus, ChangingACardChecksTheNewNumberAndPasswords)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    m.card(QStringLiteral("8005"), m.moneyType);
    // The card's own number counts as used, just like that of another card. Two equal but blank
    // passwords are refused as empty. The successful row has to stay last, since after it no card
    // is numbered 8001.
    const struct
    {
        const char *newNo, *password, *confirmation, *message;
        MemberCardManage::Focus focus;
    } cases[] = {
        {"", "1", "1", "请输入卡号", MemberCardManage::fcNewCardNO},
        {"8001", "1", "1", "该卡号已经被使用，请重新输入未使用的卡号！", MemberCardManage::fcNewCardNO},
        {"8005", "1", "1", "该卡号已经被使用，请重新输入未使用的卡号！", MemberCardManage::fcNewCardNO},
        {"8100", "  ", "  ", "请输入密码", MemberCardManage::fcNewPassword},
        {"8100", "123", "124", "两次密码输入不一致", MemberCardManage::fcNewPassword},
        {"8100", "123", "123", "操作成功", MemberCardManage::fcNone},
    };
    for (const auto &c : cases) {
        const MemberCardManage::Outcome o = m.form(MemberCardManage::pgChange)->ChangeCardClick(
            QStringLiteral("8001"), QStringLiteral("111"), u(c.newNo), u(c.password), u(c.confirmation));
        EXPECT_EQ(o.message, u(c.message)) << c.message;
        EXPECT_EQ(o.focus, c.focus) << c.message;
    }
    EXPECT_EQ(m.server(QStringLiteral("SELECT CardNO FROM SvrCards WHERE ID=?"), {card}).toString(), QStringLiteral("8100"));
    EXPECT_TRUE(m.passwordIs(card, QStringLiteral("123")));
    QString text;
    auto f = m.form(MemberCardManage::pgChange);
    // The check returns a code and fills the text in either case: 2 for an empty number, 0 for one
    // that can be used. It works on a form without a loaded card.
    EXPECT_EQ(f->CheckNewCardNO(QString(), text), 2);
    EXPECT_EQ(text, u("卡号不能为空！"));
    EXPECT_EQ(f->CheckNewCardNO(QStringLiteral("8200"), text), 0);
    EXPECT_EQ(text, u("该卡号可以使用！"));
}

// The card's state goes to 2 when it is returned. The three cards cover the ways there: no uses
// left, uses that would be lost, and a money card that needs the server's consent.
TEST(CardOperationsStatus, ReturningACardAsksForCountsAndObeysTheServer)
{
    CardOperations m;
    const int money = m.card(QStringLiteral("8001"), m.moneyType);
    const int counted = m.card(QStringLiteral("8002"), m.countType, 0, 0, 3);
    const int empty = m.card(QStringLiteral("8003"), m.countType, 0, 0, 0);
    const auto giveBack = [&](const char *no) {
        return m.form(MemberCardManage::pgReturn)->ReturnCardClick(QString::fromLatin1(no), QStringLiteral("111"));
    };
    // No question for a count card without uses left.
    EXPECT_EQ(giveBack("8003").message, u("操作成功"));
    // Nothing would be lost on card 8003, so it is returned without asking.
    EXPECT_TRUE(m.questions.isEmpty());
    EXPECT_EQ(m.state(empty), 2);
    // "No" leaves the card as it was.
    m.answerYes = false;
    // The 3 uses left would be cleared by the return, so this card needs a yes first.
    const MemberCardManage::Outcome kept = giveBack("8002");
    EXPECT_FALSE(kept.ok);
    EXPECT_TRUE(kept.message.isEmpty());
    EXPECT_EQ(m.questions, QStringList{u("会员卡的剩余次数将会清零,是否继续退卡?")});
    EXPECT_EQ(m.state(counted), 0);
    // The server says a money card cannot be given back.
    m.main->script(QStringLiteral("CommonRemoteCall"),
                   ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"True\" Cause=\"\" CanBackCard=\"0\"/>")));
    // answerYes is still false here. A question asked ahead of the server's answer would have
    // ended in an empty message, so the refusal really comes from the scripted reply.
    EXPECT_EQ(giveBack("8001").message, u("该会员卡有余额或剩余次数或是其他有效卡的主卡, 不能退卡"));
    EXPECT_EQ(m.state(money), 0);
    // A returned card cannot be returned or changed again.
    EXPECT_EQ(giveBack("8003").message, u("会员卡已经退卡"));
    // The change is refused for the returned card although the new number and both passwords are
    // in order.
    EXPECT_EQ(m.form(MemberCardManage::pgChange)
                  ->ChangeCardClick(QStringLiteral("8003"), QStringLiteral("111"), QStringLiteral("8300"),
                                    QStringLiteral("1"), QStringLiteral("1"))
                  .message,
              u("会员卡已经退卡"));
}

// Follows one package card through both directions, with more credited than paid so that its two
// balances can be told apart.
TEST(CardOperationsDeposit, APackageCardDepositsThroughItsAccountsAndWithdrawsFromItsMoneyAccount)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8003"), m.packageType, 0, 0);
    const MemberCardManage::Outcome deposit = m.form(MemberCardManage::pgDeposit)->DepositClick(
        QStringLiteral("8003"), QStringLiteral("111"), paidInput(100, 120));
    ASSERT_TRUE(deposit.ok) << deposit.message.toStdString();
    EXPECT_EQ(m.money(card), 120);
    auto f = m.form(MemberCardManage::pgWithdrawal);
    ASSERT_TRUE(f->LoadCardByNO(QStringLiteral("8003"), QStringLiteral("111")).ok);
    // Of the 120 on the card only the 100 that was paid can be withdrawn; the 20 on top cannot.
    EXPECT_EQ(f->Withdrawable(), 100);
    const MemberCardManage::Outcome withdrawal = f->WithdrawalClick(QStringLiteral("8003"), QStringLiteral("111"), 30, false);
    ASSERT_TRUE(withdrawal.ok) << withdrawal.message.toStdString();
    // Withdrawing 30 lowers both balances: 120 to 90 on the card and 100 to 70 in paid money. The
    // record also keeps sale type 3, the package type.
    EXPECT_EQ(m.money(card), 90);
    EXPECT_EQ(m.local(QStringLiteral("select decFundSurplus || '/' || intSaleType from Card_WithdrawalRecords")).toString(),
              QStringLiteral("70.0/3"));
}
