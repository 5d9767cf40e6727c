// The member-credit part of a deposit goes under the key of its run's credit
// part, made with the deposit's own key and journalled with it before the
// card is booked. A credit answer lost on the way is asked again under it;
// a deposit whose credit outcome stays unknown is finished by the same
// deposit tried again as told, or by the next start, should its program be
// killed during the credit call; each ends with the card and the credit
// moved once and one bill. A void takes the credit back under its key, and
// the server refuses to take a keyed credit back by its id alone.
#include "DepositKeyWorld.h"
#include "FakeLocalReduCall.h"
#include "tests/remote/RaisedText.h"

#include "core/tools/Tvx_StrTools.h"
#include "remote/TCardNoNotFoundException.h"
#include "server/ScriptedAnswer.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

// A deposit of 10 paid 5 in cash and 5 on the member's credit.
const QString kSplit = QStringLiteral("PayMode=10;PayMode_1=5;PayMode_10=5");

KeyedSettled settleSplit(DepositModule &m, int card, int member)
{
    return keyedSettle(m, card, member, 10, 10, 10000, kSplit);
}

double credit(DepositModule &m, int member)
{
    return m.server(QStringLiteral("select AccountSurplus from SvrCreditAccounts where MemberID=?"), {member}).toDouble();
}

int standingCredits(DepositModule &m, int member)
{
    return m.server(QStringLiteral("select count(*) from SvrCreditDetails where MemberID=? and Cancelled=0"), {member}).toInt();
}

// Member 张三 with a credit account (limit 1000) and card 8001 (100, 80
// paid); the card client gives up on an answer after kKeyedCallTimeoutMSec.
KeyedWorld creditWorld(DepositModule &m, double money = 100, double paid = 80, double creditLimit = 1000)
{
    shortKeyedCallTimeouts(m);
    const KeyedWorld w = keyedWorld(m, money, paid);
    m.creditAccount(w.member, creditLimit);
    return w;
}

// The deposit stands once: card +10, credit -5, one bill of two lines, the
// credit line naming the server's credit detail, no journal row.
void expectOnce(DepositModule &m, int card, int member, const char *what)
{
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 110) << what;
    EXPECT_EQ(keyedDepositsOnServer(m, card), 1) << what;
    EXPECT_DOUBLE_EQ(credit(m, member), -5) << what;
    EXPECT_EQ(standingCredits(m, member), 1) << what;
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 1) << what;
    EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intType=2")), 2) << what;
    EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intType=2 and intPayMode=10 and intCardDetailID>0")), 1)
        << what;
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0) << what;
}

} // namespace

// The credit's answer is lost after the server booked it: asked once more
// under its key, the server answers the first booking and the deposit is
// finished. When that answer is lost too, the cashier is told the outcome
// is unknown and not to hand the payment back; the same deposit again, as
// told, books nothing more and writes the bill.
TEST(DepositCreditKeys, ALostCreditAnswerEndsWithTheCardAndTheCreditMovedOnce)
{
    for (const int lost : {1, 2}) {
        DepositModule m;
        const auto [member, card] = creditWorld(m);
        m.main->script(QStringLiteral("MemberCredit_GenerateConsumeDetail"), ScriptedAnswer::late(kKeyedCallTimeoutMSec * 4, lost));
        const KeyedSettled first = settleSplit(m, card, member);
        if (lost == 2) {
            EXPECT_FALSE(first.ok);
            EXPECT_TRUE(first.raised.contains(u("卡账户充值的结果未知"))) << first.raised.toStdString();
            EXPECT_TRUE(first.raised.contains(u("请勿退还顾客的付款"))) << first.raised.toStdString();
            EXPECT_TRUE(m.dm->LastDepositMayStand());
            EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 1);
            const KeyedSettled again = settleSplit(m, card, member);
            ASSERT_TRUE(again.ok) << again.message.toStdString() << again.raised.toStdString();
        } else {
            ASSERT_TRUE(first.ok) << first.message.toStdString() << first.raised.toStdString();
        }
        expectOnce(m, card, member, lost == 1 ? "one answer lost" : "both answers lost, tried again");
        const QStringList cardKeys = sentBookingKeys(m, QStringLiteral("Member_AccountSufficient"));
        const QStringList creditKeys = sentBookingKeys(m, QStringLiteral("MemberCredit_GenerateConsumeDetail"));
        ASSERT_FALSE(cardKeys.isEmpty());
        ASSERT_EQ(creditKeys.size(), lost == 1 ? 2 : 3);
        EXPECT_EQ(creditKeys.first(), cardKeys.first().section(QLatin1Char('.'), 0, 0) + QStringLiteral(".2"));
        EXPECT_EQ(creditKeys.count(creditKeys.first()), creditKeys.size());
    }
}

// The program is killed while its credit call is on its way, and the server
// books the credit after the shop died. The next start asks the card under
// its key and sends the credit again under its own: the server answers the
// first booking, and the bill is written with both. Voided, the bill gives
// both back, the credit under its key.
TEST(DepositCreditKeys, AProgramKilledDuringTheCreditCallIsFinishedByTheNextStart)
{
    DepositModule m;
    const auto [member, card] = creditWorld(m);
    m.main->script(QStringLiteral("MemberCredit_GenerateConsumeDetail"), ScriptedAnswer::heldUntilOpened(QStringLiteral("credit")));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELLIX_DEPOSIT_CHILD"),
               QStringLiteral("%1|%2|%3|%4").arg(m.file(), m.main.url()).arg(card).arg(member));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DepositCreditChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.main->receivedCount(QStringLiteral("MemberCredit_GenerateConsumeDetail")) == 1; },
                                60000));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    // The request the dead program sent is booked now.
    m.main->openGate(QStringLiteral("credit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return standingCredits(m, member) == 1; }, 30000));
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 110);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);

    const QStringList texts = m.dm->ResolveOpenDeposits();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(u("已在服务器上记账，本机已补记这张充值单"))) << texts.first().toStdString();
    expectOnce(m, card, member, "finished by the next start");
    EXPECT_TRUE(m.dm->ResolveOpenDeposits().isEmpty());

    const int bill = m.local(QStringLiteral("select intID from SaveMoneyBill")).toInt();
    m.dao->RevokeDepositBill(bill, [&](const QList<int> &details) { m.accounts->CancelDepositDetails(bill, details); });
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 100);
    EXPECT_DOUBLE_EQ(credit(m, member), 0);
    const QStringList cancels = sentBookingKeys(m, QStringLiteral("MemberCredit_ConsumeCancel"));
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels.first(), sentBookingKeys(m, QStringLiteral("MemberCredit_GenerateConsumeDetail")).first());
}

// The killed program of the test above: a deposit split between cash and
// credit, whose credit call the server holds until the program is gone.
TEST(DepositCreditChild, SettlesUntilKilled)
{
    const QStringList given = qEnvironmentVariable("QUELLIX_DEPOSIT_CHILD").split(QLatin1Char('|'));
    if (given.size() != 4)
        GTEST_SKIP() << "runs only as the program killed by DepositCreditKeys";
    DepositModule m(given.at(0), given.at(1));
    m.svr->SetCallTimeoutMSec(600000);
    m.svr->SetReceiveTimeoutMSec(600000);
    settleSplit(m, given.at(2).toInt(), given.at(3).toInt());
    ADD_FAILURE() << "the credit call came back before the program was killed";
}

// A void takes the credit back under its key; the server refuses the
// ledger's cancel by id alone of a keyed credit (on a restored server the
// id may be another bill's), and the bill stays.
TEST(DepositCreditKeys, AKeyedCreditIsTakenBackUnderItsKeyAndNeverByItsIdAlone)
{
    DepositModule m;
    const auto [member, card] = creditWorld(m);
    const KeyedSettled s = settleSplit(m, card, member);
    ASSERT_TRUE(s.ok) << s.message.toStdString() << s.raised.toStdString();
    const int creditDetail =
        m.local(QStringLiteral("select intCardDetailID from Sale_BillPayDetails where intType=2 and intPayMode=10")).toInt();
    ASSERT_GT(creditDetail, 0);

    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("DetailIDSet"), QString::number(-creditDetail));
    const QString refused = raisedText([&] { m.svr->CommonRemoteCall(QStringLiteral("card_accountdetailbatchcancel"), params); });
    EXPECT_TRUE(refused.contains(u("不是本单的记账"))) << refused.toStdString();
    EXPECT_DOUBLE_EQ(credit(m, member), -5);

    m.dao->RevokeDepositBill(s.billId, [&](const QList<int> &details) { m.accounts->CancelDepositDetails(s.billId, details); });
    EXPECT_DOUBLE_EQ(credit(m, member), 0);
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 100);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
    EXPECT_EQ(sentBookingKeys(m, QStringLiteral("MemberCredit_ConsumeCancel")),
              QStringList{sentBookingKeys(m, QStringLiteral("MemberCredit_GenerateConsumeDetail")).first()});
}

// Semi-offline, a card the mirror does not hold is booked by the server; a
// refused credit takes that booking back at the server under its key, never
// through the mirror, whose detail of the same number is another booking's
// (a sale's pay line, which it would give back to the card).
TEST(DepositCreditKeys, ACardBookingTheServerMadeIsTakenBackThereWhenTheCreditIsRefused)
{
    DepositModule m;
    const auto [member, card] = creditWorld(m, 300, 300, 2); // a limit below the credit part
    auto mirror = std::make_shared<test::FakeLocalReduCall>();
    mirror->textAnswer = QStringLiteral("7");
    mirror->behaviour = [&mirror] {
        if (mirror->calls.last() == QLatin1String("Member_AccountSufficient"))
            throw TCardNoNotFoundException(QStringLiteral("no card"));
    };
    m.svr->SetLocalReduCall(mirror);
    m.svr->SetLocalReduStatus(1);
    const KeyedSettled s = settleSplit(m, card, member);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE((s.message + s.raised).contains(u("超出会员挂账额度"))) << (s.message + s.raised).toStdString();
    EXPECT_FALSE(mirror->calls.contains(QStringLiteral("Member_AccountConsumeCancel")));
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 300);
    EXPECT_EQ(keyedDepositsOnServer(m, card), 0);
    EXPECT_DOUBLE_EQ(credit(m, member), 0);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
    m.svr->SetLocalReduStatus(0);
}

// Semi-offline, the mirror answers the card booking (a queued call) while the
// credit goes to the server, and the credit's answers are lost (after the
// server booked, or before it got the request). The queued card call is
// taken back here for sure and the cashier told the deposit was not made;
// the row keeps the credit's key, and the next start takes a credit the
// server booked back under it, or closes the key so that the request still
// on its way books nothing. No credit stands without a trace.
TEST(DepositCreditKeys, ACreditWithoutAnAnswerBesideTheMirrorsCardBookingIsTakenBackByTheNextStart)
{
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked ? "the server booked the credit" : "the credit never reached the server");
        DepositModule m;
        const auto [member, card] = creditWorld(m);
        auto mirror = std::make_shared<test::FakeLocalReduCall>();
        mirror->textAnswer = QStringLiteral("<?xml version=\"1.0\"?><Return Succeed=\"True\" Cause=\"\"><Rows><ADID Value=\"-9\"/>"
                                            "<AccountSurplus Value=\"110\"/><Cause Value=\"\"/></Rows></Return>");
        m.svr->SetLocalReduCall(mirror);
        m.svr->SetLocalReduStatus(1);
        m.main->script(QStringLiteral("MemberCredit_GenerateConsumeDetail"),
                       booked ? ScriptedAnswer::late(kKeyedCallTimeoutMSec * 4, 2) : ScriptedAnswer::httpError(502, 2));
        const KeyedSettled s = settleSplit(m, card, member);
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.message.contains(u("会员挂账的结果未知(单据号 000001)"))) << (s.message + s.raised).toStdString();
        EXPECT_TRUE(s.message.contains(u("卡上没有这笔充值"))) << s.message.toStdString();
        EXPECT_FALSE(m.dm->LastDepositMayStand());
        EXPECT_TRUE(mirror->calls.contains(QStringLiteral("Member_AccountConsumeCancel")));
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 1);
        EXPECT_DOUBLE_EQ(credit(m, member), booked ? -5 : 0);
        m.svr->SetLocalReduStatus(0);

        const QStringList texts = m.dm->ResolveOpenDeposits();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().contains(booked ? u("已在服务器上撤销") : u("没有在服务器上记账"))) << texts.first().toStdString();
        EXPECT_DOUBLE_EQ(credit(m, member), 0);
        EXPECT_EQ(standingCredits(m, member), 0);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
        const QString key = sentBookingKeys(m, QStringLiteral("MemberCredit_GenerateConsumeDetail")).first();
        ASSERT_FALSE(key.isEmpty());
        if (booked)
            EXPECT_EQ(sentBookingKeys(m, QStringLiteral("MemberCredit_ConsumeCancel")), QStringList{key});
        // The first request, late on its way, books nothing now: its key is
        // closed, or names the credit taken back.
        double prepaid = 0;
        if (booked)
            m.svr->MemberCredit_GenerateConsumeDetail(member, 5, QStringLiteral("000001"), false, prepaid, key);
        else
            EXPECT_ANY_THROW(m.svr->MemberCredit_GenerateConsumeDetail(member, 5, QStringLiteral("000001"), false, prepaid, key));
        EXPECT_EQ(standingCredits(m, member), 0);
        EXPECT_DOUBLE_EQ(credit(m, member), 0);
        EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 100);
    }
}

namespace {

int repayBills(DepositModule &m)
{
    return m.count(QStringLiteral("Member_CreditAccountBackMoneyRecords"));
}

int repayment(DepositModule &m, int member, const QString &code, QString &raised)
{
    raised.clear();
    try {
        return m.accounts->MemberCreditBackMoney(member, code, QString(), 0, 1, 30, QDate(2026, 12, 14));
    } catch (const Exception &e) {
        raised = e.message();
    }
    return 0;
}

} // namespace

// A repayment of the member's credit goes under its run's key, journalled
// with its number before it is sent. Its answer lost after the server
// booked, the cashier is told the outcome is unknown; the same repayment
// again, as told, or the next start books nothing more and writes the bill
// under the first number. One the server never got is dropped at the next
// start, and its key closed.
TEST(CreditRepaymentKeys, ALostRepaymentAnswerEndsWithTheCreditRepaidOnce)
{
    const struct
    {
        const char *name;
        bool booked;
        bool triedAgain;
    } cases[] = {{"tried again", true, true}, {"the next start", true, false}, {"never reached the server", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DepositModule m;
        shortKeyedCallTimeouts(m);
        const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
        m.creditAccount(member, 1000);
        double fund = 0;
        ASSERT_GT(m.accounts->MemberCreditConsume(member, QStringLiteral("S1"), 80, false, fund), 0);
        m.main->script(QStringLiteral("MemberCredit_AccountBackMoney"),
                       c.booked ? ScriptedAnswer::late(kKeyedCallTimeoutMSec * 4) : ScriptedAnswer::httpError(502));
        QString raised;
        EXPECT_EQ(repayment(m, member, QStringLiteral("000001"), raised), 0);
        EXPECT_TRUE(raised.contains(u("挂账还款的结果未知(单据号 000001)"))) << raised.toStdString();
        EXPECT_TRUE(raised.contains(u("请勿退还顾客的付款"))) << raised.toStdString();
        EXPECT_DOUBLE_EQ(credit(m, member), c.booked ? -50 : -80);
        EXPECT_EQ(repayBills(m), 0);

        if (c.triedAgain) {
            // The window offers the next number; the open run keeps its own.
            ASSERT_GT(repayment(m, member, QStringLiteral("000002"), raised), 0) << raised.toStdString();
        } else {
            const QStringList texts = m.accounts->ResolveOpenRepayments();
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts.first().contains(c.booked ? u("已在服务器上记账，本机已补记这张还款单") : u("没有在服务器上记账")))
                << texts.first().toStdString();
            EXPECT_TRUE(m.accounts->ResolveOpenRepayments().isEmpty());
        }
        EXPECT_DOUBLE_EQ(credit(m, member), c.booked ? -50 : -80);
        EXPECT_EQ(repayBills(m), c.booked ? 1 : 0);
        if (c.booked)
            EXPECT_EQ(m.local(QStringLiteral("select vhrBillCode from Member_CreditAccountBackMoneyRecords")).toString(),
                      QStringLiteral("000001"));
        EXPECT_EQ(m.count(QStringLiteral("Member_CreditRepayJournal")), 0);
        const QStringList keys = sentBookingKeys(m, QStringLiteral("MemberCredit_AccountBackMoney"));
        ASSERT_EQ(keys.size(), 2);
        EXPECT_FALSE(keys.first().isEmpty());
        EXPECT_EQ(keys.first(), keys.last());
        if (!c.booked) {
            // The first request, late on its way, books nothing now.
            EXPECT_ANY_THROW(m.svr->MemberCredit_AccountBackMoney(member, 30, QStringLiteral("000001"), keys.first()));
            EXPECT_DOUBLE_EQ(credit(m, member), -80);
        }
    }
}

// The withdrawal that repays credit goes under its run's key: sent again
// after its answer was lost it is answered with the pair it booked, and any
// other request under the key is refused.
TEST(CreditRepaymentKeys, AWithdrawalThatRepaysCreditBooksOnceUnderItsKey)
{
    DepositModule m;
    const auto [member, card] = creditWorld(m, 100, 100);
    double fund = 0, money = 0;
    int withdrawal = 0;
    ASSERT_GT(m.accounts->MemberCreditConsume(member, QStringLiteral("S1"), 80, false, fund), 0);
    const TDM_Member::WithdrawalRun run = m.dm->OpenWithdrawal(card, 30);
    ASSERT_FALSE(run.bookingKey.isEmpty());
    m.main->script(QStringLiteral("CommonRemoteCall/membercredit_withdrawalandcreditback"),
                   ScriptedAnswer::late(kKeyedCallTimeoutMSec * 4));
    // What the pair raised ('' when it was booked or answered).
    const auto pair = [&](double amount) {
        try {
            m.accounts->WithdrawalAndCreditBack(card, run.billCode, amount, fund, money, withdrawal, run.bookingKey);
        } catch (const Exception &e) {
            return e.message().isEmpty() ? QStringLiteral("?") : e.message();
        }
        return QString();
    };
    EXPECT_FALSE(pair(30).isEmpty());
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 70);
    EXPECT_DOUBLE_EQ(credit(m, member), -50);
    EXPECT_EQ(repayBills(m), 0);

    withdrawal = 0;
    const QString again = pair(30);
    EXPECT_TRUE(again.isEmpty()) << again.toStdString();
    EXPECT_GT(withdrawal, 0);
    EXPECT_DOUBLE_EQ(money, 70);
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 70);
    EXPECT_DOUBLE_EQ(credit(m, member), -50);
    EXPECT_EQ(repayBills(m), 1);
    // Sent once more (its withdrawal record is what failed): no second bill.
    EXPECT_TRUE(pair(30).isEmpty());
    EXPECT_EQ(repayBills(m), 1);

    // Another amount under the key is another request: refused.
    EXPECT_TRUE(pair(20).contains(u("记账标识已被其他记账使用"))) << pair(20).toStdString();
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 70);
    EXPECT_DOUBLE_EQ(credit(m, member), -50);

    // A key asked after before its request came is closed: the request,
    // late on its way, books nothing.
    const auto sent = [&](bool findOnly) {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(card));
        Tvx_StrTools::SetParamValue(params, QStringLiteral("Money"), QStringLiteral("10"));
        Tvx_StrTools::SetParamValue(params, QStringLiteral("WithdrawalBillCode"), QStringLiteral("000009"));
        Tvx_StrTools::SetParamValue(params, QStringLiteral("BackCreditBillCode"), QStringLiteral("000009"));
        Tvx_StrTools::SetParamValue(params, QStringLiteral("BookingKey"), QStringLiteral("5c0e7d2a9b1f4c3e8a6d2b0f9e7c5a31.1"));
        if (findOnly)
            Tvx_StrTools::SetParamValue(params, QStringLiteral("FindOnly"), QStringLiteral("1"));
        return m.svr->CommonRemoteCallSync(QStringLiteral("membercredit_withdrawalandcreditback"), params, false).toString();
    };
    const QString asked = sent(true);
    EXPECT_TRUE(asked.contains(u("服务器上没有该笔记账"))) << asked.toStdString();
    const QString late = sent(false);
    EXPECT_TRUE(late.contains(u("记账标识已被其他记账使用"))) << late.toStdString();
    EXPECT_DOUBLE_EQ(keyedCardMoney(m, card), 70);
    EXPECT_DOUBLE_EQ(credit(m, member), -50);
}
