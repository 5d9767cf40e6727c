/*
 * Drives a DepositModule, which joins a local database to a scripted server, through numbering,
 * settling, voiding, withdrawing, printing and settings, and compares both sides afterwards. Most
 * settlement cases add a member and a card, call settle, and then read the server's balances next
 * to the local bill, its pay lines, the settlement journal and the upload entries. The order under
 * test is card booking, then credit booking, then local bill. Failures are forced by scripted
 * server answers, by low credit limits or by database triggers that abort an insert. Cases build
 * their own module, so bill numbers start from 000001 unless rows are put in first.
 */
#include "DepositFixture.h"
#include "tests/remote/RaisedText.h"

#include "core/sys/ECodeOverflow.h"
#include "core/tools/EConvertError.h"
#include "core/tools/Tvx_StrTools.h"
#include "server/ScriptedAnswer.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

using namespace quellix;
using test::DepositModule;
using test::raisedText;

namespace {

using test::u;

// What one settle call handed back. A raised error does not land here: it leaves settle as an
// exception, so a test that expects one wraps the call in raisedText.
struct Settled
{
    bool ok = false;
    // Stays 0 unless SaveMoneySettle sets it, which is what the failure cases check to show that
    // no bill was handed out.
    int billId = 0;
    QString message;
};

// Passes its arguments on to SaveMoneySettle in another order: `times` is last here but second
// there, and `lines` comes before `payModes` in the call. `lines` is a pointer because a package
// card's deposit lines are changed in place; a null pointer means the deposit has no lines.
Settled settle(DepositModule &m, const TDM_Member::DepositCard &card, double account, double paid, int payMode,
               const QString &payModes = QString(), double presentPoints = 0, double presentMoney = 0,
               QStringList *lines = nullptr, int times = 0)
{
    Settled s;
    s.ok = m.dm->SaveMoneySettle(card, times, account, paid, payMode, presentPoints, presentMoney, lines, payModes,
                                 s.billId, s.message);
    return s;
}

// Reads the balance from the server's own table, not from the module's answer, so a booking that
// went through while the caller was told of a failure still shows.
double cardBalance(DepositModule &m, int card)
{
    return m.server(QStringLiteral("select AccountSurplus from SvrCards where ID=?"), {card}).toDouble();
}

// A member's debt reads as a negative number: 100 put on credit gives -100. The limit set by
// creditAccount is not part of it, so an unused account with a limit of 50 reads 0.
double creditBalance(DepositModule &m, int member)
{
    return m.server(QStringLiteral("select AccountSurplus from SvrCreditAccounts where MemberID=?"), {member}).toDouble();
}

} // namespace

// ---- numbers ---------------------------------------------------------------------

TEST(DepositBillCodes, NextNumberFollowsTheHighestStored)
{
    // The null case leaves both tables empty and starts at 000001. The others check that the carry
    // keeps six digits: 000999 gives 001000, and 099999 uses up the last leading zero.
    const struct
    {
        const char *stored;
        const char *next;
    } cases[] = {{nullptr, "000001"}, {"000041", "000042"}, {"000999", "001000"}, {"099999", "100000"}};
    for (const auto &c : cases) {
        DepositModule m;
        // Deposits and withdrawals are numbered from different tables, so the same code goes into
        // both and one expected value serves both counters.
        if (c.stored) {
            m.db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode) values (?)"), {QString::fromLatin1(c.stored)});
            m.db->exec(QStringLiteral("insert into Card_WithdrawalRecords (vhrBillCode) values (?)"),
                       {QString::fromLatin1(c.stored)});
        }
        QString code, withdrawal;
        m.dm->NewSaveMoneyBillCode(code);
        m.dm->NewWithdrawalBillCode(withdrawal);
        EXPECT_EQ(code, QString::fromLatin1(c.next)) << (c.stored ? c.stored : "none");
        EXPECT_EQ(withdrawal, QString::fromLatin1(c.next));
    }
}

TEST(DepositBillCodes, RunningOutOfDigitsRaisesInsteadOfStartingOver)
{
    DepositModule m;
    // 999999 is the last number that fits six digits. Starting over at 000001 would hand out
    // numbers that older bills already carry, so both counters must raise.
    m.db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode) values ('999999')"));
    m.db->exec(QStringLiteral("insert into Card_WithdrawalRecords (vhrBillCode) values ('999999')"));
    // Preset to a value no counter would produce, so the last check can tell that neither failed
    // call wrote to the caller's variable.
    QString code = QStringLiteral("x");
    EXPECT_THROW(m.dm->NewSaveMoneyBillCode(code), ECodeOverflow);
    EXPECT_THROW(m.dm->NewWithdrawalBillCode(code), ECodeOverflow);
    EXPECT_EQ(code, QStringLiteral("x"));
}

TEST(DepositBillCodes, AHighestCodeThatIsNoNumberIsAConversionError)
{
    DepositModule m;
    m.db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode) values ('D0042')"));
    QString code;
    // Only the step to the next number needs digits. Reading the highest code hands the stored
    // text back as it is, so D0042 raises here and is still returned by GetMaxSaveMoneyBillCode
    // below.
    EXPECT_THROW(m.dm->NewSaveMoneyBillCode(code), EConvertError);
    m.dm->GetMaxSaveMoneyBillCode(code);
    EXPECT_EQ(code, QStringLiteral("D0042"));
}

TEST(DepositBillCodes, ANumberHeldByAnUnfinishedSettlementIsNotGivenAgain)
{
    DepositModule m;
    m.db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode) values ('000003')"));
    // The journal's 000007 lies above the highest bill, 000003, so the next number is 000008.
    // Counting from the bills alone would give 000004, and after a few more deposits reach the
    // number that the open settlement still holds.
    m.db->exec(QStringLiteral("insert into SaveMoneySettleJournal (vhrBillCode, intState) values ('000007', 4)"));
    QString code;
    m.dm->NewSaveMoneyBillCode(code);
    EXPECT_EQ(code, QStringLiteral("000008"));
    // And two bills can never share a number.
    m.db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode) values ('000004')"));
    // The first insert of 000004 succeeds although it is below the held number, so this failure
    // comes from the duplicate itself. The table refuses it even when the numbering code is
    // bypassed.
    EXPECT_ANY_THROW(m.db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode) values ('000004')")));
}

// ---- settlement --------------------------------------------------------------------

TEST(DepositSettle, AMoneyCardDepositWritesTheBillTheLinesAndTheServersBalances)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member, 100, 80);
    // Emptied after the member and card are set up, so that the exact count of two entries below
    // covers the settlement alone.
    m.uploads.clear();
    // 120 goes on the card for 100 paid, 20 of it given as a present. The card starts with 100, of
    // which 80 was paid, so the balance becomes 100 + 120 = 220 and the paid part 80 + 100 = 180;
    // the bill must store both.
    const Settled s = settle(m, m.depositCard(card, member), 120, 100, 1, QString(), 0, 20);
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    EXPECT_EQ(s.message, QString());
    EXPECT_GT(s.billId, 0);
    EXPECT_DOUBLE_EQ(cardBalance(m, card), 220);

    QSqlQuery q = m.db->query(QStringLiteral("select vhrCode, decFUNDMoney, decAccountMoney, decPresentMoney, decAccountSurplus, "
                                             "decFundSurplus, intMemberCardID, vhrMemberCardNO, vhrMemberCardType, "
                                             "vhrMemberName, intSaleType, vhrCreateMan, intCreateManID, intStationID, "
                                             "intInStati, dtmBillDate, dtmCreateTime, uGUID from SaveMoneyBill where intID=?"),
                              {s.billId});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("000001"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 100);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 120);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 20);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 220);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 180);
    EXPECT_EQ(q.value(6).toInt(), card);
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("8001"));
    EXPECT_EQ(q.value(8).toString(), u("金卡"));
    EXPECT_EQ(q.value(9).toString(), u("张三"));
    EXPECT_EQ(q.value(10).toInt(), 1);
    EXPECT_EQ(q.value(11).toString(), u("店长"));
    EXPECT_EQ(q.value(12).toInt(), 7);
    EXPECT_EQ(q.value(13).toInt(), 3);
    EXPECT_EQ(q.value(14).toInt(), 1);
    EXPECT_EQ(q.value(15).toString(), QStringLiteral("2026-12-14"));
    EXPECT_EQ(q.value(16).toString(), QStringLiteral("2026-12-14 10:15:00"));
    // The bill carries the sign GUID its booking was made with.
    EXPECT_EQ(q.value(17).toString(), m.sentArg(QStringLiteral("Member_AccountSufficient"), QStringLiteral("sSignGUID")));
    // The number is already fixed when the server is asked, so the server's booking and the local
    // bill can be matched by it.
    EXPECT_EQ(m.sentArg(QStringLiteral("Member_AccountSufficient"), QStringLiteral("sBillCode")), QStringLiteral("000001"));

    EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"),
                      QStringLiteral("intType=2 and intPayMode=1 and decPayMoney=100 and intBillID=%1").arg(s.billId)),
              1);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
    // The order counts as well as the number: the pay lines are queued before the bill they belong
    // to, and the bill's entry carries the id that settle returned.
    ASSERT_EQ(m.uploads.entries().size(), 2);
    EXPECT_EQ(m.uploads.entries().at(0).tag, QStringLiteral("savemoneybill_paydetails"));
    EXPECT_EQ(m.uploads.entries().at(1).tag, QStringLiteral("savemoneybill"));
    EXPECT_EQ(m.uploads.entries().at(1).keyId, s.billId);
    EXPECT_EQ(m.backCalcs, QStringList{QStringLiteral("group 2 2026-12-14")});
}

// The deposit's pay line carries the card's account detail, so the void of
// the bill gives the deposit back on the server, for a settled deposit and
// for a bill written for a booking made elsewhere alike.
TEST(DepositSettle, AMoneyCardDepositBillIsVoidedWithItsAccountDetail)
{
    // The first pass lets SaveMoneySettle do everything. The second books on the server directly
    // and then has AddToSaveMoneyBill write the bill, so both ways of making a bill must leave one
    // that can be voided.
    for (const bool written : {false, true}) {
        DepositModule m;
        const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
        const int card = m.addCard(QStringLiteral("8001"), member, 100, 80);
        int billId = 0;
        if (!written) {
            const Settled s = settle(m, m.depositCard(card, member), 120, 100, 1);
            ASSERT_TRUE(s.ok) << s.message.toStdString();
            billId = s.billId;
        } else {
            double money = 0, paid = 0;
            int times = 0;
            QString cause;
            // The sign GUID and the number 000009 go into both this booking and the bill below.
            // The call also fills in the new balances, which the bill takes over instead of
            // working them out again.
            const int detail = m.dm->AccountSufficient(card, QStringLiteral("000009"), 120, 100, QStringLiteral("{w1}"),
                                                       money, times, paid, cause);
            ASSERT_GT(detail, 0) << cause.toStdString();
            QString message;
            ASSERT_TRUE(m.dm->AddToSaveMoneyBill(m.depositCard(card, member), QStringLiteral("{w1}"), QStringLiteral("000009"),
                                                 m.clock, detail, 120, 100, money, paid, 0, times, 1, 0, billId, message))
                << message.toStdString();
        }
        ASSERT_DOUBLE_EQ(cardBalance(m, card), 220);
        EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intType=2 and intExtraID>0 and intBillID=%1").arg(billId)),
                  1)
            << written;
        // The revoke hands the account details of the bill to the callback, which cancels them on
        // the server. The balance falls from 220 back to 100 only if the card's detail is among
        // them; the bill and its pay lines must then be gone locally.
        m.dao->RevokeDepositBill(billId, [&](const QList<int> &details) { m.accounts->CancelDepositDetails(billId, details); });
        EXPECT_DOUBLE_EQ(cardBalance(m, card), 100) << written;
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill"), QStringLiteral("intID=%1").arg(billId)), 0);
        EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=%1 and intType=2").arg(billId)), 0);
    }
}

TEST(DepositSettle, TheCreditPartIsBookedAfterTheCardAndOnlyThatPart)
{
    // Mode 10 is member credit for the whole amount. Mode 10000 is a mix whose parts stand in the
    // text: 60 by mode 1 and 40 by mode 10 make up the 100, so two pay lines are written and 40 is
    // booked as credit. Mode 6 alone asks for no credit.
    const struct
    {
        int payMode;
        const char *payModes;
        double credit;
        int lines;
    } cases[] = {{10, "", 100, 1}, {10000, "PayMode=100;PayMode_1=60;PayMode_10=40", 40, 2}, {6, "", 0, 1}};
    for (const auto &c : cases) {
        DepositModule m;
        const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
        const int card = m.addCard(QStringLiteral("8001"), member);
        m.creditAccount(member, 1000);
        const Settled s = settle(m, m.depositCard(card, member), 100, 100, c.payMode, QString::fromLatin1(c.payModes));
        ASSERT_TRUE(s.ok) << s.message.toStdString();
        // For the case without credit this compares with -0.0, which equals 0 in floating point,
        // so one line serves all three cases.
        EXPECT_DOUBLE_EQ(creditBalance(m, member), -c.credit) << c.payMode;
        // Lists the two operations as the server received them, which shows the order of the
        // bookings and not just that both were made. The card goes first, so a refused card leaves
        // no credit to undo.
        const QStringList order = m.receivedOf({QStringLiteral("Member_AccountSufficient"),
                                                QStringLiteral("MemberCredit_GenerateConsumeDetail")});
        EXPECT_EQ(order.size(), c.credit > 0 ? 2 : 1);
        EXPECT_EQ(order.first(), QStringLiteral("Member_AccountSufficient"));
        EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=%1").arg(s.billId)), c.lines);
        if (c.credit > 0)
            EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"),
                              QStringLiteral("intPayMode=10 and intCardDetailID>0 and decPayMoney=%1").arg(c.credit)),
                      1);
    }
}

TEST(DepositSettle, APayModeOfZeroIsCashAndNothingPaidWritesNoLines)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member);
    Settled s = settle(m, m.depositCard(card, member), 50, 50, 0);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intPayMode=1 and intBillID=%1").arg(s.billId)), 1);
    // A deposit with nothing paid is still a deposit: it gets a bill and the next number, 000002.
    // There is simply no payment to record, so no pay line may appear.
    s = settle(m, m.depositCard(card, member), 30, 0, 1);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=%1").arg(s.billId)), 0);
    EXPECT_EQ(m.local(QStringLiteral("select vhrCode from SaveMoneyBill where intID=?"), {s.billId}).toString(),
              QStringLiteral("000002"));
}

TEST(DepositSettle, PresentPointsGoOnTheCardOfAMoneyCard)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member);
    QStringList lines; // passed but empty: a money card still gets its points
    const Settled s = settle(m, m.depositCard(card, member, 1, 5), 100, 100, 1, QString(), 30, 0, &lines);
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    // The present points travel in a request of their own, apart from the money booking. This
    // checks the amount that was sent, not the points the card holds afterwards.
    EXPECT_EQ(m.sentArg(QStringLiteral("CardCent_GenerateAddCentDetail"), QStringLiteral("fAmount")), QStringLiteral("30"));
}

// A refusal or failure at each step leaves both sides consistent, or a
// journal row that says exactly what is booked on the server.
// A member module whose start-up left out a part of its local side refuses
// the deposit before anything is booked, naming the part, instead of
// reaching for it half-way.
TEST(DepositSettle, AMissingLocalPartRefusesBeforeAnythingIsBooked)
{
    // Each entry clears one pointer of the module's local side. The lambdas capture nothing, which
    // is what lets them be stored as plain function pointers.
    const struct
    {
        const char *part;
        void (*clear)(TDM_Member::LocalData &);
    } cases[] = {
        {"dao", [](TDM_Member::LocalData &l) { l.dao = nullptr; }},
        {"uploads", [](TDM_Member::LocalData &l) { l.uploads = nullptr; }},
        {"booking", [](TDM_Member::LocalData &l) { l.booking = nullptr; }},
        {"day", [](TDM_Member::LocalData &l) { l.day = nullptr; }},
        {"recalc", [](TDM_Member::LocalData &l) { l.recalc = nullptr; }},
        {"points", [](TDM_Member::LocalData &l) { l.points = nullptr; }},
    };
    for (const auto &c : cases) {
        DepositModule m;
        const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
        const int card = m.addCard(QStringLiteral("8001"), member, 100, 80);
        // Works on a copy and hands it back with one part missing and the rest in place, so the
        // part named in the error can only be the one that was cleared.
        TDM_Member::LocalData local = m.dm->Local();
        c.clear(local);
        m.dm->SetLocalData(local);
        const QString refused = raisedText([&] { settle(m, m.depositCard(card, member), 120, 100, 1); });
        EXPECT_EQ(refused, u("会员模块缺少所需的模块：") + QString::fromLatin1(c.part)) << c.part;
        EXPECT_DOUBLE_EQ(cardBalance(m, card), 100) << c.part;
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0) << c.part;
        // An unchanged balance could also come from a booking that was taken back. That the server
        // received no such request shows that the check runs before the call.
        EXPECT_EQ(m.receivedOf({QStringLiteral("Member_AccountSufficient")}).size(), 0) << c.part;
    }
}

TEST(DepositSettle, ARefusedCardBookingBooksNothingAnywhere)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member);
    m.creditAccount(member, 1000);
    // A lost card makes the server answer with a clear refusal. The outcome is then known, so it
    // comes back as a message and no journal row is kept, unlike a call that fails in transit.
    ASSERT_TRUE(m.dm->LossCard(card));
    // Paid by member credit on purpose: a credit request would follow if the card's refusal did
    // not end the settlement, and the last check would find it.
    const Settled s = settle(m, m.depositCard(card, member), 100, 100, 10);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, u("会员卡已挂失或已退卡"));
    EXPECT_EQ(s.billId, 0);
    EXPECT_DOUBLE_EQ(creditBalance(m, member), 0);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
    EXPECT_EQ(m.receivedOf({QStringLiteral("MemberCredit_GenerateConsumeDetail")}).size(), 0);
}

TEST(DepositSettle, ACardBookingThatFailsInTransitIsJournalledAsUnknown)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member);
    // After a fault the module cannot tell whether the card was booked, so settle raises and the
    // journal row stays in state 0 with a note that the result is unknown. Number 000001 remains
    // held by that row.
    m.main->script(QStringLiteral("Member_AccountSufficient"), ScriptedAnswer::fault(QStringLiteral("server down")));
    const QString raised = raisedText([&] { settle(m, m.depositCard(card, member), 100, 100, 1); });
    EXPECT_FALSE(raised.isEmpty());
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal"), QStringLiteral("intState=0 and vhrBillCode='000001' and "
                                                                              "vhrNote like '%结果未知%'")),
              1);
    // Open rows come back as parameter text, one string for each row, so their columns are read by
    // name with GetParamValue.
    const QStringList open = m.dm->OpenSettleJournal();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(open.first(), QStringLiteral("intCardID")), QString::number(card));
}

TEST(DepositSettle, ARefusedCreditTakesTheCardBookingBack)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member, 100, 80);
    m.creditAccount(member, 50); // the limit is below the credit part
    // The card is booked first and stands at 200 for a moment. The credit of 100 then exceeds the
    // limit of 50, and one cancel brings the card back to 100. With nothing left on the server
    // there is nothing to journal, and the server's refusal is raised to the caller.
    const QString raised = raisedText([&] { settle(m, m.depositCard(card, member), 100, 100, 10); });
    EXPECT_TRUE(raised.contains(u("超出会员挂账额度"))) << raised.toStdString();
    EXPECT_DOUBLE_EQ(cardBalance(m, card), 100);
    EXPECT_DOUBLE_EQ(creditBalance(m, member), 0);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
    EXPECT_EQ(m.receivedOf({QStringLiteral("Member_AccountConsumeCancel")}).size(), 1);
}

TEST(DepositSettle, ACardBookingThatCannotBeTakenBackIsJournalled)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member, 100, 80);
    m.creditAccount(member, 50);
    // The credit is refused as in the test before, but now the cancel fails too, so the deposit
    // stays on the card at 100 + 100 = 200. The settlement returns false with a message that
    // carries the bill number, instead of raising the credit refusal.
    m.main->script(QStringLiteral("Member_AccountConsumeCancel"), ScriptedAnswer::fault(QStringLiteral("busy")));
    const Settled s = settle(m, m.depositCard(card, member), 100, 100, 10);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.message.contains(u("会员挂账失败"))) << s.message.toStdString();
    EXPECT_TRUE(s.message.contains(QStringLiteral("000001")));
    EXPECT_DOUBLE_EQ(cardBalance(m, card), 200);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
    // State 3 marks a card booking that stands without its credit part. The row keeps the card's
    // detail id, which is needed to find that booking on the server later.
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal"), QStringLiteral("intState=3 and intCardDetailID>0")), 1);
}

TEST(DepositSettle, ALocalWriteThatFailsAfterTheServerBookedTellsSoAndKeepsAJournalRow)
{
    const struct
    {
        const char *table;
        const char *stage;
    } cases[] = {{"SaveMoneyBill", "充值账单生成失败"}, {"Sale_BillPayDetails", "充值结算失败"}};
    for (const auto &c : cases) {
        DepositModule m;
        const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
        const int card = m.addCard(QStringLiteral("8001"), member, 100, 80);
        m.creditAccount(member, 1000);
        // The trigger aborts inserts into one table only, so the server calls and the journal
        // still work and the failure falls after both bookings.
        m.db->exec(QStringLiteral("create trigger refuse before insert on %1 begin select raise(abort, 'disk is full'); end")
                       .arg(QString::fromLatin1(c.table)));
        m.uploads.clear();
        const Settled s = settle(m, m.depositCard(card, member), 100, 100, 10);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.billId, 0);
        EXPECT_TRUE(s.message.startsWith(u(c.stage))) << s.message.toStdString();
        EXPECT_TRUE(s.message.contains(u("服务器上记账"))) << s.message.toStdString();
        EXPECT_TRUE(s.message.contains(QStringLiteral("000001")));
        // Nothing half-written here, nothing sent; the server keeps both bookings.
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
        // The second case refuses only the pay lines, yet no bill may remain either: bill and
        // lines are kept together or not at all.
        EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails")), 0);
        EXPECT_TRUE(m.uploads.entries().isEmpty());
        EXPECT_DOUBLE_EQ(cardBalance(m, card), 200);
        EXPECT_DOUBLE_EQ(creditBalance(m, member), -100);
        // State 4 means that everything is booked on the server and only the local bill is
        // missing. Both detail ids must be in the row, since the card and the credit are separate
        // bookings.
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal"),
                          QStringLiteral("intState=4 and intCardDetailID>0 and intCreditDetailID>0 and vhrBillCode='000001'")),
                  1);
        // The held number is not given to the next bill.
        QString next;
        m.dm->NewSaveMoneyBillCode(next);
        EXPECT_EQ(next, QStringLiteral("000002"));
    }
}

// ---- package cards ---------------------------------------------------------------

namespace {

// Passed to depositCard as the kind of card, and found again as intSaleType on the bill. It sends
// the deposit to the package ledger instead of Member_AccountSufficient.
constexpr int kPackageCard = 3;

// A deposit line of a package card: `times` uses of item 31 for `money`.
QStringList packageLines(double times, double money)
{
    QString line;
    Tvx_StrTools::SetParamValue(line, QStringLiteral("ID"), QStringLiteral("1"));
    Tvx_StrTools::SetParamValue(line, QStringLiteral("ItemID"), QStringLiteral("31"));
    Tvx_StrTools::SetParamValue(line, QStringLiteral("FundTime"), QString::number(times));
    // FundMoney and Money are given the same amount, so the caller should settle for that amount
    // as well, as the tests here do with 300 and 100.
    Tvx_StrTools::SetParamValue(line, QStringLiteral("FundMoney"), QString::number(money));
    Tvx_StrTools::SetParamValue(line, QStringLiteral("Money"), QString::number(money));
    return {line};
}

// Counts in the package cards' ledger, which is a different table from the one that holds the
// deposits of money cards.
int liveDetails(DepositModule &m, int card)
{
    return m.server(QStringLiteral("select count(*) from SvrAccountDetails where CardID=? and Cancelled=0"), {card}).toInt();
}

// A voided booking keeps its row and is only marked. This count therefore tells a booking that was
// taken back from one that was never made, which a live count of 0 cannot do.
int cancelledDetails(DepositModule &m, int card)
{
    return m.server(QStringLiteral("select count(*) from SvrAccountDetails where CardID=? and Cancelled=1"), {card}).toInt();
}

} // namespace

TEST(DepositSettle, APackageCardsTimeItemDepositBooksOnTheLedgerAndLinksItsDetailToTheBill)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member, 0, 0);
    QStringList lines = packageLines(5, 300);
    // The lines go in by pointer and come back changed: the server's detail id is added to them,
    // and the checks below follow that id into the bill's link row.
    const Settled s = settle(m, m.depositCard(card, member, kPackageCard), 300, 300, 1, QString(), 0, 0, &lines);
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    EXPECT_GT(s.billId, 0);

    EXPECT_EQ(liveDetails(m, card), 1);
    EXPECT_DOUBLE_EQ(m.server(QStringLiteral("select TimeSurplus from SvrCardAccounts where CardID=? and ItemID=31"), {card})
                         .toDouble(),
                     5);
    // The lines come back with the server's detail, which the bill keeps.
    ASSERT_EQ(lines.size(), 1);
    const int detail = Tvx_StrTools::GetParamValue(lines.first(), QStringLiteral("AccountDetailID")).toInt();
    EXPECT_GT(detail, 0);
    EXPECT_EQ(m.count(QStringLiteral("Card_AccountOperateResultDetails"),
                      QStringLiteral("intBillID=%1 and intType=1 and intDetailID=%2").arg(s.billId).arg(detail)),
              1);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill"), QStringLiteral("intSaleType=3 and intMemberCardID=%1").arg(card)), 1);
    EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=%1 and decPayMoney=300").arg(s.billId)),
              1);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
}

TEST(DepositSettle, APackageCardsMoneyDepositBooksItsMoneyAccount)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member, 100, 80);
    // Without lines a package card's deposit goes to its money account. The balance moves as for a
    // money card, 100 + 120 = 220, but through another operation, so Member_AccountSufficient must
    // not have been received.
    const Settled s = settle(m, m.depositCard(card, member, kPackageCard), 120, 100, 1);
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    EXPECT_GT(s.billId, 0);
    EXPECT_DOUBLE_EQ(cardBalance(m, card), 220);
    EXPECT_EQ(m.receivedOf({QStringLiteral("Member_AccountSufficient")}).size(), 0);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill"), QStringLiteral("intID=%1 and decAccountMoney=120").arg(s.billId)), 1);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
}

TEST(DepositSettle, ARefusedCreditVoidsThePackageBookingOnTheServer)
{
    // Both kinds of package booking have to be undone when the credit is refused: a deposit with
    // lines, and one without, where settle gets a null pointer and the money account is booked.
    const struct
    {
        const char *name;
        bool withLines;
    } cases[] = {{"time items", true}, {"money account", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DepositModule m;
        const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
        const int card = m.addCard(QStringLiteral("8001"), member, 100, 80);
        m.creditAccount(member, 50); // the limit is below the credit part
        QStringList lines = packageLines(5, 100);
        const QString raised = raisedText([&] {
            settle(m, m.depositCard(card, member, kPackageCard), 100, 100, 10, QString(), 0, 0,
                   c.withLines ? &lines : nullptr);
        });
        EXPECT_TRUE(raised.contains(u("超出会员挂账额度"))) << raised.toStdString();
        EXPECT_EQ(liveDetails(m, card), 0);
        // Exactly one cancelled row shows that the package booking was made and then voided, not
        // skipped because the credit was checked first.
        EXPECT_EQ(cancelledDetails(m, card), 1);
        EXPECT_DOUBLE_EQ(cardBalance(m, card), 100);
        EXPECT_DOUBLE_EQ(creditBalance(m, member), 0);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
    }
}

TEST(DepositSettle, APackageBillThatCannotBeWrittenKeepsTheBookingAndAJournalRow)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member, 0, 0);
    m.db->exec(QStringLiteral("create trigger refuse before insert on SaveMoneyBill begin select raise(abort, 'disk is full'); end"));
    QStringList lines = packageLines(5, 300);
    const Settled s = settle(m, m.depositCard(card, member, kPackageCard), 300, 300, 1, QString(), 0, 0, &lines);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.message.contains(u("服务器上记账"))) << s.message.toStdString();
    EXPECT_EQ(liveDetails(m, card), 1);
    // A link row joins a bill to a server detail. With no bill written it would point to nothing,
    // so it has to disappear together with the bill, while the journal row keeps the detail id.
    EXPECT_EQ(m.count(QStringLiteral("Card_AccountOperateResultDetails")), 0);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal"),
                      QStringLiteral("intState=4 and intCardDetailID>0 and vhrBillCode='000001'")),
              1);
}

TEST(DepositSettle, ABillForAnEarlierBookingIsWrittenOrJournalled)
{
    DepositModule m;
    int billId = 0;
    QString message;
    // Half past five in the morning still belongs to the business day before, so the bill is dated
    // 2026-12-12. The recalculation expected below names the 13th, the calendar day of this time.
    const QDateTime time(QDate(2026, 12, 13), QTime(5, 30));
    // Detail 77 stands for a booking made earlier: 50 put on for 40 paid, leaving 150 on the card
    // with 120 of it paid. The pay mode is 6, and the bill is written from these figures as given.
    ASSERT_TRUE(m.dm->AddToSaveMoneyBill(m.depositCard(9, 4), QStringLiteral("{G}"), QStringLiteral("000010"), time, 77, 50,
                                         40, 150, 120, 0, 0, 6, 0, billId, message));
    EXPECT_EQ(m.local(QStringLiteral("select dtmBillDate from SaveMoneyBill where intID=?"), {billId}).toString(),
              QStringLiteral("2026-12-12"));
    EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intPayMode=6 and decPayMoney=40")), 1);
    EXPECT_EQ(m.backCalcs, QStringList{QStringLiteral("group 2 2026-12-13")});

    // The same number again cannot be written: the booking is journalled.
    EXPECT_FALSE(m.dm->AddToSaveMoneyBill(m.depositCard(9, 4), QStringLiteral("{H}"), QStringLiteral("000010"), time, 78, 50,
                                          40, 150, 120, 0, 0, 6, 0, billId, message));
    // The variable still held the first bill's id when the second call began, so the failed call
    // must reset it. Otherwise the caller would take the earlier bill for the new one.
    EXPECT_EQ(billId, 0);
    EXPECT_TRUE(message.startsWith(u("充值账单生成失败"))) << message.toStdString();
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal"), QStringLiteral("intState=4 and intCardDetailID=78")), 1);
}

// ---- withdrawals -------------------------------------------------------------------

TEST(Withdrawals, ARecordIsWrittenNumberedAndRewrittenKeepingItsCreator)
{
    DepositModule m;
    QString params;
    // The first entry alone names std::pair. It fixes the element type of the list, and the bare
    // braces after it are converted to that type.
    for (const auto &[name, value] : {std::pair{"intMemberCardID", "9"}, {"decMoney", "20.5"}, {"uGUID", "{W1}"},
                                      {"vhrCardNO", "8001"}, {"vhrCardType", "金卡"}, {"vhrMemberName", "张 三"},
                                      {"intSaleType", "3"}, {"decAccountSurplus", "79.5"}, {"intTimeSurplus", "4"}})
        Tvx_StrTools::SetParamValue(params, QString::fromLatin1(name), QString::fromUtf8(value));
    // No id, number, time or creator is given, so the module fills them in: 000001, the current
    // time and its business day, and the operator who is signed in.
    const int id = m.dm->AppendWithdrawalRecord(params);
    ASSERT_GT(id, 0);
    EXPECT_EQ(m.local(QStringLiteral("select vhrBillCode || '|' || dtmTime || '|' || dtmBillDate || '|' || vhrCreateMan "
                                     "from Card_WithdrawalRecords where intID=?"),
                      {id})
                  .toString(),
              u("000001|2026-12-14 10:15:00|2026-12-14|店长"));
    // The recalculation is for card 9, the intMemberCardID given above, and covers the record's
    // business day from midnight to midnight.
    EXPECT_EQ(m.backCalcs, QStringList{QStringLiteral("task 10 9 2026-12-14 00:00 2026-12-15 00:00")});
    ASSERT_EQ(m.uploads.entries().size(), 1);
    EXPECT_EQ(m.uploads.entries().first().tag, QStringLiteral("card_withdrawalrecords"));
    EXPECT_EQ(m.uploads.entries().first().guid, QStringLiteral("{W1}"));

    // Rewritten by its id: the creator stays.
    m.db->exec(QStringLiteral("update Card_WithdrawalRecords set vhrCreateMan='前台' where intID=?"), {id});
    // An id among the parameters turns the append into a rewrite of that row: the same id comes
    // back and the table still holds one record.
    Tvx_StrTools::SetParamValue(params, QStringLiteral("intID"), QString::number(id));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("vhrBillCode"), QStringLiteral("000001"));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("decMoney"), QStringLiteral("30"));
    // Five in the morning on the 15th still counts as the 14th, so the bill date expected below
    // does not move with the calendar date.
    Tvx_StrTools::SetParamValue(params, QStringLiteral("dtmTime"), QStringLiteral("2026-12-15 05:00:00"));
    EXPECT_EQ(m.dm->AppendWithdrawalRecord(params), id);
    EXPECT_EQ(m.count(QStringLiteral("Card_WithdrawalRecords")), 1);
    // SQLite writes a real number with its decimal point when it is joined to text, so an amount
    // of 30 is expected as 30.0.
    EXPECT_EQ(m.local(QStringLiteral("select decMoney || '|' || dtmBillDate || '|' || vhrCreateMan from Card_WithdrawalRecords"))
                  .toString(),
              u("30.0|2026-12-14|前台"));

    // A package card's withdrawal prints its money balance.
    ASSERT_TRUE(m.dm->OpenWithdrawalPrint(id));
    QVariant v;
    m.dm->FillWithdrawalPrintField(u("卡余额"), v);
    EXPECT_EQ(v.toString(), u("余额:79.50"));
    m.dm->FillWithdrawalPrintField(u("取款时间"), v);
    EXPECT_EQ(v.toString(), u("取款时间:26-12-15 05:00:00"));
    // Preset so that a field the withdrawal slip does not know can be seen to leave the value
    // alone. After the print is closed the same holds for a field it does know, as the last check
    // shows.
    v = QStringLiteral("unchanged");
    m.dm->FillWithdrawalPrintField(u("结算方式"), v);
    EXPECT_EQ(v.toString(), QStringLiteral("unchanged"));
    m.dm->CloseWithdrawalPrint();
    m.dm->FillWithdrawalPrintField(u("卡余额"), v);
    EXPECT_EQ(v.toString(), QStringLiteral("unchanged"));
}

TEST(DepositPrint, FieldsOfADepositBill)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member);
    m.creditAccount(member, 1000);
    // 1,200 is credited for 1,000 paid, split into 700 by mode 1 and 300 on credit. The printed
    // payment is the full 1,000.00 under the name for mixed settlement, while the credit field
    // shows just its 300.00.
    const Settled s = settle(m, m.depositCard(card, member), 1200, 1000, 10000, QStringLiteral("PayMode=1000;PayMode_1=700;PayMode_10=300"));
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    ASSERT_TRUE(m.dm->OpenSaveMoneyBillPrint(s.billId));
    const struct
    {
        const char *field;
        const char *value;
    } cases[] = {{"单位名称", "丽人坊"},           {"单据号", "单据号:000001"},
                 {"充值时间", "充值时间:26-12-14 10:15:00"}, {"会员卡号", "会员卡号:8001"},
                 {"顾客姓名", "姓名:张三"},         {"卡类型", "卡类型:金卡"},
                 {"充值金额", "充值金额:1,200.00"},   {"实收金额", "结算金额:1,000.00"},
                 {"结算方式", "结算方式:混合结算"},     {"挂账金额", "本次挂账:300.00"},
                 {"卡余额", "余额:1,300.00"},        {"联系电话", "电话:0571-1234567"},
                 {"联系地址", "地址:长街1号"}};
    for (const auto &c : cases) {
        QVariant v;
        m.dm->FillSaveMoneyBillPrintField(u(c.field), v);
        EXPECT_EQ(v.toString(), u(c.value)) << c.field;
    }
    // A package card's bill prints its times left.
    m.db->exec(QStringLiteral("update SaveMoneyBill set intSaleType=3, intTimeSurplus=4, intTime=2"));
    // Opened again after the update, so that the fields are taken from the changed row. The same
    // two fields now print counts instead of money: 4 times left and 2 times bought.
    ASSERT_TRUE(m.dm->OpenSaveMoneyBillPrint(s.billId));
    QVariant v;
    m.dm->FillSaveMoneyBillPrintField(u("卡余额"), v);
    EXPECT_EQ(v.toString(), u("剩余次数:4"));
    m.dm->FillSaveMoneyBillPrintField(u("充值金额"), v);
    EXPECT_EQ(v.toString(), u("充值次数:2"));
}

// ---- settings 601-611 and the automatic card number ----------------------------------

TEST(MemberSettingsRows, EachRowIsReadByItsOwnRule)
{
    DepositModule m;
    // With no rows stored the settings take their defaults, some true and some false. Loading must
    // not write those defaults back, which the count of rows 601 to 611 confirms.
    m.dm->LoadSettings();
    const auto &c = m.dm->Settings();
    EXPECT_EQ(c.DefaultCardPassword, QString());
    EXPECT_FALSE(c.AutoMakeCardNO);
    EXPECT_TRUE(c.NeedCardPwdOfEnroll);
    EXPECT_TRUE(c.NeedCardPwdOfSaveMoney);
    EXPECT_TRUE(c.NeedCardPwdOfAccount);
    EXPECT_EQ(m.count(QStringLiteral("BasicData_SystemProfile"), QStringLiteral("intID between 601 and 611")), 0);

    // The rows do not share one way of reading. For 603 a blank still means true and 0 means
    // false; 605 wants exactly 1, so a leading space makes it false; 602 accepts 1 with spaces
    // around it; 610 takes 2 as true; 609 does not accept the word true. One common parser would
    // change some of these answers.
    const struct
    {
        int id;
        const char *value;
        std::function<bool(TDM_Member &)> read;
        bool expected;
    } cases[] = {
        {603, " ", [](TDM_Member &d) { return d.GetNeedCardPwdOfEnroll(); }, true},
        {603, "0", [](TDM_Member &d) { return d.GetNeedCardPwdOfEnroll(); }, false},
        {605, " 1", [](TDM_Member &d) { return d.GetCanGiveJFForSaveMoney(); }, false},
        {605, "1", [](TDM_Member &d) { return d.GetCanGiveJFForSaveMoney(); }, true},
        {610, "2", [](TDM_Member &d) { return d.GetNeedCardPwdOfSaveMoney(); }, true},
        {610, "0", [](TDM_Member &d) { return d.GetNeedCardPwdOfSaveMoney(); }, false},
        {602, " 1 ", [](TDM_Member &d) { return d.GetAutoMakeCardNO(); }, true},
        {609, "true", [](TDM_Member &d) { return d.GetNeedCardPSWSafe(); }, false},
    };
    for (const auto &k : cases) {
        // Written straight to the profile and read without another LoadSettings, so a getter has
        // to see the row as it is now, not as it was when the settings were loaded.
        m.profile->SetValue(k.id, QStringLiteral("Member"), QStringLiteral("k"), QString::fromLatin1(k.value));
        EXPECT_EQ(k.read(*m.dm), k.expected) << k.id << " '" << k.value << "'";
    }

    // The spaces are trimmed before storing, so both the row and the settings in memory hold 8899.
    // The setters must update the two together, because the checks below read Settings() without
    // loading again.
    m.dm->SetDefaultCardPassword(QStringLiteral(" 8899 "));
    m.dm->SetNeedCardPwdOfAccount(false);
    m.dm->SetLastMemberFindItem(u("手机号码"));
    EXPECT_EQ(m.local(QStringLiteral("select vhrValue || '|' || vhrCategory || '|' || vhrKey from BasicData_SystemProfile "
                                     "where intID=601"))
                  .toString(),
              QStringLiteral("8899|Member|MemberCardDefaultPassword"));
    EXPECT_EQ(m.local(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=611")).toString(), QStringLiteral("0"));
    EXPECT_EQ(m.dm->Settings().DefaultCardPassword, QStringLiteral("8899"));
    EXPECT_FALSE(m.dm->Settings().NeedCardPwdOfAccount);
    EXPECT_EQ(m.dm->GetLastMemberFindItem(), u("手机号码"));
}

TEST(AutoCardNumber, TakenNumbersMoveOnASecondAtATime)
{
    DepositModule m;
    QString no;
    // The number is the module's current time written as year, month, day, hour, minute and second
    // in two digits each: 2026-12-14 10:15:00 gives 261214101500.
    m.dm->MakeAutoCardNO(no);
    EXPECT_EQ(no, QStringLiteral("261214101500"));
    // The first and the next second are both taken: the third is given.
    m.addCard(QStringLiteral("261214101500"), 0);
    // Two taken numbers in a row make sure that the search goes on until a free one is found. With
    // a single taken number, a module that tried just one step further would also pass.
    m.addCard(QStringLiteral("261214101501"), 0);
    m.dm->MakeAutoCardNO(no);
    EXPECT_EQ(no, QStringLiteral("261214101502"));
}
