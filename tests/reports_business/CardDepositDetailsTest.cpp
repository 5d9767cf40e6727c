// The card deposits and withdrawals of three days, worked out by hand and
// held against the daily figures; the pay-mode change and the void of a
// deposit with their rights, refusals and the online refund's outcomes.
#include "BusinessSheetsFixture.h"

#include "core/gui/MessageService.h"
#include "tests/testmain/FormDriving.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/SheetGrid.h"
#include "reports/business/CardSufficientWithdrawalDetails.h"
#include "reports/business/ui/ITradeRefundScreen.h"
#include "reports/business/ui/Tfm_CardSufficientWithdrawalDetails.h"
#include "reports/business/ui/Tfm_ChangeSufficientPayMode.h"

#include "core/gui/Tfrm_DateRangePanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace quellix;
using namespace quellix::test;

namespace {

// The card accounts and the server as a log of calls; the void moves the
// bill as the real one does, unless the server is set to refuse.
class FakeCorrections : public IDepositCorrections
{
public:
    // Keeps a reference to the test's own database, so what the fake changes there is what the
    // details object reads on its next load. The connection must outlive the fake.
    explicit FakeCorrections(DbConnection &db) : m_db(db) {}
    QList<PayMode> FundPayModes() override
    {
        return {{1, QStringLiteral("现金")}, {6, QStringLiteral("银行卡")}, {10, QStringLiteral("会员挂帐")},
                {8, QStringLiteral("免单")}, {5, QStringLiteral("优惠券")}};
    }
    void ChangeDepositPayMode(int billId, int oldPayMode, int newPayMode, double money, int oldCardDetailId, int memberId,
                              const QString &billCode) override
    {
        // The log keeps the argument order of the call: bill, old and new mode, money, credit
        // detail, member, bill code. Tests compare the whole string, so a swapped argument shows
        // up at once.
        calls << QStringLiteral("change %1 %2->%3 %4 %5 %6 %7")
                     .arg(billId)
                     .arg(oldPayMode)
                     .arg(newPayMode)
                     .arg(money)
                     .arg(oldCardDetailId)
                     .arg(memberId)
                     .arg(billCode);
        // Rewrites each deposit line of the bill, whatever its old mode or amount. That fits a
        // bill with a single payment line, and mixed bills are refused before they get here. The
        // intType=2 condition leaves sale payments with the same bill number alone.
        m_db.exec(QStringLiteral("update Sale_BillPayDetails set intPayMode=? where intBillID=? and intType=2"), {newPayMode, billId});
    }
    void RevokeDepositBill(int billId) override
    {
        // Logged before the refusal is thrown, so a refused void still leaves "revoke" in the
        // calls and a test can tell a refused attempt from one that was not made.
        calls << QStringLiteral("revoke %1").arg(billId);
        if (!serverRefusal.isEmpty())
            throw Exception(serverRefusal);
        // The payment lines and the bill both go, so a later load no longer lists the deposit and
        // a refreshed day has nothing left to count for it.
        m_db.exec(QStringLiteral("delete from Sale_BillPayDetails where intBillID=? and intType=2"), {billId});
        m_db.exec(QStringLiteral("delete from SaveMoneyBill where intID=?"), {billId});
    }
    int PaidTrade(int billId, int &payKind) override
    {
        payKind = tradeKind;
        // Just the bill set in tradeBill has an online trade, with the fixed number 55; other
        // bills get 0, meaning no trade. The pay kind is filled in either way, so callers go by
        // the returned number.
        return billId == tradeBill ? 55 : 0;
    }
    void KeepRefundRepair(const QString &billCode, int, int, double money, int tradeId, const QString &cause) override
    {
        calls << QStringLiteral("repair %1 %2 %3 %4").arg(billCode).arg(money).arg(tradeId).arg(cause);
    }
    void DepositDayChanged(const QDate &day) override { calls << QStringLiteral("day ") + day.toString(Qt::ISODate); }
    void EnqueueUpload(const QString &table, int id, int action) override
    {
        calls << QStringLiteral("upload %1 %2 %3").arg(table).arg(id).arg(action);
    }

    QStringList calls;
    QString serverRefusal;
    int tradeBill = 0;
    int tradeKind = 1;

private:
    DbConnection &m_db;
};

class Refunds : public ITradeRefundScreen
{
public:
    bool Refund(int tradeId, int payKind, QWidget *) override
    {
        // Records the request as trade/kind, for example "55/2", before returning the preset
        // outcome, so a failed refund can also be shown to have been asked for.
        asked << QStringLiteral("%1/%2").arg(tradeId).arg(payKind);
        return succeed;
    }
    QStringList asked;
    bool succeed = true;
};

class CardDepositTest : public BusinessSheetsTest
{
protected:
    void SetUp() override
    {
        BusinessSheetsTest::SetUp();
        m_fake = std::make_unique<FakeCorrections>(db());
        // Built after the base set-up, which opens the data, and on the fake and the shop of the
        // fixture. Changing m_shop.rights later in a test therefore takes effect without
        // rebuilding it.
        m_details = std::make_unique<CardSufficientWithdrawalDetails>(db(), *m_fake, m_shop);
    }
    void TearDown() override
    {
        // Taken down in reverse order of building: the details object was given the fake by
        // reference, and the fake holds the database that the base class closes down.
        m_details.reset();
        m_fake.reset();
        BusinessSheetsTest::TearDown();
    }
    SheetRows load(const QDate &first = kDay1, const QDate &last = kDay3, bool all = false)
    {
        return m_details->Load(all, first, last, m_details->ExtraFundModes());
    }
    // Finds a row by bill code, since the tests do not rely on the order of the sheet. A missing
    // code gives the number of rows, one past the last index, so callers that may miss must check
    // it before reading.
    static std::size_t rowOf(const SheetRows &rows, const QString &code)
    {
        for (std::size_t i = 0; i < rows.rows.size(); ++i)
            if (rows.value(i, QStringLiteral("vhrBillCode")).toString() == code)
                return i;
        return rows.rows.size();
    }
    double sum(const SheetRows &rows, const QString &field)
    {
        double s = 0;
        for (std::size_t i = 0; i < rows.rows.size(); ++i)
            s += rows.value(i, field).toDouble();
        return s;
    }
    std::unique_ptr<FakeCorrections> m_fake;
    std::unique_ptr<CardSufficientWithdrawalDetails> m_details;
};

} // namespace

TEST_F(CardDepositTest, ThreeDaysWorkedOutByHandAndAgreeingWithTheDailyFigures)
{
    threeDays();
    const SheetRows rows = load();
    ASSERT_EQ(rows.size(), 4);   // three deposits, one withdrawal
    struct Row
    {
        const char *code;
        int type;
        QVariant payMode;
        double in, fund, cash, bank, credit, out;
    };
    // In CZ71 the booked 220 includes 20 given as a present, so the fund money and the cash are
    // 200. A withdrawal fills only the out column and has no pay mode.
    const Row table[] = {
        {"CZ71", 1, 1, 220, 200, 200, 0, 0, 0},
        {"CZ72", 1, 10000, 300, 300, 150, 150, 0, 0},   // half cash, half bank card: mixed
        {"CZ73", 1, 10, 100, 100, 0, 0, 100, 0},
        {"QK1", 2, QVariant(), 0, 0, 0, 0, 0, 50},
    };
    for (const Row &r : table) {
        const std::size_t i = rowOf(rows, QString::fromLatin1(r.code));
        // Stops here if the code is missing, because rowOf would then return an index past the end
        // and the reads below would use it.
        ASSERT_LT(i, rows.rows.size()) << r.code;
        EXPECT_EQ(rows.value(i, QStringLiteral("intType")).toInt(), r.type) << r.code;
        // Both sides go through toInt, so the empty pay mode of the withdrawal compares as 0.
        EXPECT_EQ(rows.value(i, QStringLiteral("intPayMode")).toInt(), r.payMode.toInt()) << r.code;
        EXPECT_EQ(rows.value(i, QStringLiteral("decInMoney")).toDouble(), r.in) << r.code;
        EXPECT_EQ(rows.value(i, QStringLiteral("decInFundMoney")).toDouble(), r.fund) << r.code;
        EXPECT_EQ(rows.value(i, QStringLiteral("decPayMoney_1")).toDouble(), r.cash) << r.code;
        EXPECT_EQ(rows.value(i, QStringLiteral("decPayMoney_6")).toDouble(), r.bank) << r.code;
        EXPECT_EQ(rows.value(i, QStringLiteral("decPayMoney_10")).toDouble(), r.credit) << r.code;
        EXPECT_EQ(rows.value(i, QStringLiteral("decOutMoney")).toDouble(), r.out) << r.code;
    }
    // The sheet's sums are the daily figures of the same days.
    EXPECT_EQ(sum(rows, QStringLiteral("decInFundMoney")), figureSum(20));
    // Cash is 200 + 150 = 350. The cash taken for sales and the credit repayment of 40 are not
    // part of this figure, which covers deposits alone.
    EXPECT_EQ(sum(rows, QStringLiteral("decPayMoney_1")), figureSum(21));
    EXPECT_EQ(sum(rows, QStringLiteral("decPayMoney_6")), figureSum(22));
    EXPECT_EQ(sum(rows, QStringLiteral("decPayMoney_10")), figureSum(23));
    EXPECT_EQ(sum(rows, QStringLiteral("decOutMoney")), figureSum(26));
    // One day, and all time.
    const SheetRows day2 = load(kDay2, kDay2);
    EXPECT_EQ(day2.size(), 1);
    // Day 2 has only CZ72, so both sides are the 150 cash half of its 300.
    EXPECT_EQ(sum(day2, QStringLiteral("decPayMoney_1")), figureSum(21, kDay2, kDay2));
    // The dates match no record, so getting all four rows shows that the all-time flag overrides
    // the range.
    EXPECT_EQ(load(QDate(2020, 1, 1), QDate(2020, 1, 1), true).size(), 4);
    // The extra pay mode usable for deposits has its own column.
    EXPECT_GE(rows.fieldIndex(QStringLiteral("decPayMoney_22")), 0);
}

TEST_F(CardDepositTest, ADepositDatedByItsBillDateCountsOnThatDay)
{
    deposit(80, kDay1, 50, 50, 0, {{1, 50}});
    // Only the bill date moves to day 2; the creation time stays on day 1. The two loads below
    // then tell which of the two columns the sheet filters by.
    db().exec(QStringLiteral("update SaveMoneyBill set dtmBillDate='2026-03-02' where intID=80"));
    EXPECT_EQ(load(kDay1, kDay1).size(), 0);
    EXPECT_EQ(load(kDay2, kDay2).size(), 1);
}

TEST_F(CardDepositTest, APayModeChangeIsRefusedAsTheRowSays)
{
    threeDays();
    deposit(74, kDay3, 80, 0, 0, {});   // nothing received: no payment line
    const SheetRows rows = load();
    struct Case
    {
        const char *code;
        const char *refusal;
    };
    const Case cases[] = {
        {"QK1", "当前记录不是存款记录"},
        {"CZ74", "该次充值没有对应的结算明细，应该是在办卡充值时设置实收为零造成的"},
        {"CZ72", "本次充值使用的是混合方式结算，这种情况下不能直接更换结算方式"},
    };
    for (const Case &c : cases) {
        try {
            // The shop's default rights include 336, so each refusal comes from the row itself and
            // not from a missing right. The target mode 6 differs from the old mode in each case.
            m_details->ChangePayMode(rows, rowOf(rows, QString::fromLatin1(c.code)), 6);
            ADD_FAILURE() << c.code;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
        }
    }
    // All three refusals must come before any call to the corrections, so nothing has been
    // changed, uploaded or marked for recalculation.
    EXPECT_TRUE(m_fake->calls.isEmpty());
}

TEST_F(CardDepositTest, ChangingAPayModeNeedsRight336AndRecalculatesTheDay)
{
    threeDays();
    SheetRows rows = load();
    // Leaves out 336 while the row itself could be changed, so the missing right is the one reason
    // to refuse.
    m_shop.rights = {318};
    try {
        m_details->ChangePayMode(rows, rowOf(rows, QStringLiteral("CZ73")), 1);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("当前操作员没有做该项操作的权限"));
    }
    EXPECT_TRUE(m_fake->calls.isEmpty());
    m_shop.rights = {318, 336};
    // Member credit to cash: the credit detail goes with it.
    m_details->ChangePayMode(rows, rowOf(rows, QStringLiteral("CZ73")), 1);
    // Read after the change, which updates the line in place, because the upload entry must name
    // the payment line's own id and not the bill's 73.
    const int line = cell(QStringLiteral("select intID from Sale_BillPayDetails where intBillID=73 and intType=2")).toInt();
    // 773 is the credit detail the fixture gives deposit 73 (700 + 73), and 11 is its member. The
    // order matters too: the change comes first, then the day's notice, then the upload.
    EXPECT_EQ(m_fake->calls, (QStringList{QStringLiteral("change 73 10->1 100 773 11 CZ73"), QStringLiteral("day 2026-03-03"),
                                          QStringLiteral("upload savemoneybill_paydetails %1 1").arg(line)}));
    // The day's figures follow once the day is refreshed.
    m_day->RefreshDay(kDay3);
    // The 100 moves from the credit figure to the cash figure. Day 3 had no other cash deposit, so
    // cash ends at exactly 100; the 20 cash of the sale is not in it.
    EXPECT_EQ(figureSum(23, kDay3, kDay3), 0);
    EXPECT_EQ(figureSum(21, kDay3, kDay3), 100);
}

TEST_F(CardDepositTest, AFailedRefundStopsTheVoidAndARefundWithoutVoidIsKeptForRepair)
{
    threeDays();
    m_fake->tradeBill = 71;
    SheetRows rows = load();
    const std::size_t row = rowOf(rows, QStringLiteral("CZ71"));
    int kind = 0;
    // Asks only whether the bill has an online trade. The caller then runs the refund and hands
    // its outcome and the trade number to VoidDeposit.
    EXPECT_EQ(m_details->VoidTrade(rows, row, kind), 55);
    // The refund was asked for and did not go through: nothing changes.
    try {
        m_details->VoidDeposit(rows, row, CardSufficientWithdrawalDetails::Refund::Failed, 55);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("在线支付退款未完成，存款单未作废"));
    }
    EXPECT_TRUE(m_fake->calls.isEmpty());
    EXPECT_EQ(cell(QStringLiteral("select count(*) from SaveMoneyBill where intID=71")).toInt(), 1);
    // Refunded, then the server refuses the void: a repair record says so.
    m_fake->serverRefusal = QStringLiteral("账户明细不存在");
    try {
        m_details->VoidDeposit(rows, row, CardSufficientWithdrawalDetails::Refund::Refunded, 55);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("账户明细不存在"))) << e.message().toStdString();
    }
    // The money has already gone back, so the refused void must leave a trace. The repair carries
    // the 200 received, not the 220 booked, with the trade number and the server's own reason.
    EXPECT_EQ(m_fake->calls,
              (QStringList{QStringLiteral("revoke 71"), QStringLiteral("repair CZ71 200 55 账户明细不存在")}));
    // Not refunded and refused: only the refusal, no repair.
    m_fake->calls.clear();
    EXPECT_THROW(m_details->VoidDeposit(rows, row, CardSufficientWithdrawalDetails::Refund::None), Exception);
    EXPECT_EQ(m_fake->calls, QStringList{QStringLiteral("revoke 71")});
    // The server agrees: the bill goes and the day recalculates.
    m_fake->serverRefusal.clear();
    m_fake->calls.clear();
    m_details->VoidDeposit(rows, row, CardSufficientWithdrawalDetails::Refund::Refunded, 55);
    // With refund and void both done there is no repair entry. The day announced is the deposit's
    // own, day 1, whose figures no longer hold.
    EXPECT_EQ(m_fake->calls, (QStringList{QStringLiteral("revoke 71"), QStringLiteral("day 2026-03-01")}));
    EXPECT_EQ(load().size(), 3);
}

TEST_F(CardDepositTest, TheWindowGuardsItsButtonsAndVoidsThroughTheRefundScreen)
{
    threeDays();
    m_fake->tradeBill = 73;
    m_fake->tradeKind = 2;
    Refunds refunds;
    refunds.succeed = false;
    MessageService::Script script;
    // One Yes for the question about voiding and one for the question about refunding; the refund
    // screen itself is set to fail.
    script.answer(MessageService::Answer::Yes).answer(MessageService::Answer::Yes);
    Tfm_CardSufficientWithdrawalDetails form(*m_details, &refunds, true, kDay3);
    EXPECT_TRUE(form.btnLoad->isEnabled());
    EXPECT_FALSE(form.btnVoid->isEnabled());
    EXPECT_EQ(form.Status->text(), QStringLiteral("记录数: 0"));
    form.Range->StartDate()->setDate(kDay1);
    form.Range->Choose(DateRangePeriod::Custom);
    form.Range->StartDate()->setDate(kDay1);
    form.Range->EndDate()->setDate(kDay3);
    form.btnLoad->click();
    EXPECT_FALSE(form.btnLoad->isEnabled());
    EXPECT_EQ(form.Status->text(), QStringLiteral("记录数: 4"));
    // 200 + 300 + 100 received on the three deposits; the withdrawal adds nothing to this column.
    EXPECT_EQ(form.Grid->FooterText(QStringLiteral("decInFundMoney")), QStringLiteral("600"));
    shot(form, "card-deposits");
    form.rbWithdrawals->setChecked(true);
    EXPECT_EQ(form.Status->text(), QStringLiteral("记录数: 1"));
    // The void and the pay-mode change apply to deposits, so both buttons stay off while
    // withdrawals are shown, even though a row is there.
    EXPECT_FALSE(form.btnVoid->isEnabled());
    EXPECT_FALSE(form.btnChangePayMode->isEnabled());
    form.rbDeposits->setChecked(true);
    EXPECT_TRUE(form.btnVoid->isEnabled());
    // The deposit paid by WeChat Pay: its refund fails, the void stops.
    for (int r = 0; r < form.Grid->DataRowCount(); ++r)
        if (form.Grid->CellText(r, QStringLiteral("vhrBillCode")) == QStringLiteral("CZ73"))
            form.Grid->setCurrentCell(r, 0);
    form.btnVoid->click();
    EXPECT_EQ(refunds.asked, QStringList{QStringLiteral("55/2")});
    // The texts prove the sequence: confirm the void, confirm the refund, then report that the
    // refund did not complete. Pay kind 2 from the fake leads to the WeChat Pay wording.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定要作废此存款单吗?"),
                                           QStringLiteral("本单使用了微信支付进行支付，确定微信支付退款吗?"),
                                           QStringLiteral("在线支付退款未完成，存款单未作废")}));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from SaveMoneyBill where intID=73")).toInt(), 1);
    // A range change closes the result.
    form.Range->EndDate()->setDate(kDay2);
    // The rows belong to the old range, so they are dropped and loading is offered again;
    // otherwise the grid would show days outside the chosen range.
    EXPECT_TRUE(form.btnLoad->isEnabled());
    EXPECT_EQ(form.Grid->DataRowCount(), 0);
}

TEST_F(CardDepositTest, ThePayModeDialogOffersOnlyAChangeAndNoMixedMode)
{
    FakeCorrections fake(db());
    Tfm_ChangeSufficientPayMode dialog(fake.FundPayModes(), 10);
    // At opening no different mode has been chosen, so OK stays off until the new mode differs
    // from the old one.
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    EXPECT_EQ(dialog.cbOld->currentText(), QStringLiteral("会员挂帐"));
    EXPECT_EQ(dialog.cbOld->itemText(dialog.cbOld->count() - 1), QStringLiteral("[混合方式]"));
    // 10000 marks a mixed deposit. It is listed last among the old modes so that such a bill can
    // be displayed, but it cannot be chosen as the new one.
    EXPECT_EQ(dialog.cbNew->findData(10000), -1);
    dialog.cbNew->setCurrentIndex(dialog.cbNew->findData(1));
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    EXPECT_EQ(dialog.NewPayMode(), 1);
}

TEST_F(CardDepositTest, ADepositWithoutAMemberTakesTheCardsMemberForTheCredit)
{
    deposit(75, kDay2, 60, 60, 0, {{1, 60}});
    // The helper books deposits for member 11. With that cleared, the card is the only way to a
    // member, and it belongs to 12, so a 12 in the call can only come from the card.
    db().exec(QStringLiteral("update SaveMoneyBill set intMemberID=null, intMemberCardID=7 where intID=75"));
    db().exec(QStringLiteral("insert into su_member_CardInfo(intID,vhrCardNo,intMemberID) values(7,'C007',12)"));
    const SheetRows rows = load(kDay2, kDay2);
    m_details->ChangePayMode(rows, rowOf(rows, QStringLiteral("CZ75")), 10);
    ASSERT_FALSE(m_fake->calls.isEmpty());
    // The old mode was cash, so there is no credit detail to undo and its number is 0.
    EXPECT_EQ(m_fake->calls.first(), QStringLiteral("change 75 1->10 60 0 12 CZ75"));
}
