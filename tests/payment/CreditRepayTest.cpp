// The member credit account window against the stand-in server: the
// account's changes, a repayment booked there and here, and the mixed
// settlement of a repayment.
#include "AccountFixture.h"
#include "UnreachedPayServices.h"

#include "core/gui/MessageService.h"
#include "payment/ui/Tfm_CompositePaySet.h"
#include "payment/ui/Tfm_MemberCreditAccountDetails.h"
#include "payment/ui/Tfm_MemberCreditBill_Print.h"
#include "remote/Tdm_RemoteSvr.h"
#include "tests/testmain/FormDriving.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace quellix::test {
namespace {

// A pay-mode set as the shared writer writes it.
QString paySet(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QString set;
    // Entries are written in the order given, and the tests compare whole texts, so callers list
    // the keys in the order the dialog writes them.
    for (const auto &[key, value] : entries)
        Tvx_StrTools::SetParamValue(set, QString::fromLatin1(key), QString::fromLatin1(value));
    return set;
}

// Fixture that joins the repayment window to the test server and database through small adapters.
// SetUp leaves a member owing 80, open() builds the window for the member currently in m, and
// repayLines() reads back what was booked.
class CreditRepay : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        m = member(text("钱七"), 0, 500);
        double fund = 0;
        // Books 80 on credit under bill S1, so each test starts from a balance of -80. The fund
        // output is needed by the call but not looked at.
        mgr->MemberCreditConsume(int(m), QStringLiteral("S1"), 80, false, fund);
    }
    // The credit accounts on the stand-in server and the test database.
    struct Credit final : IMemberCreditAccounts
    {
        explicit Credit(CreditRepay &t) : t(t) {}
        QString AccountDetails(int member) override { return t.m_remote->svr->MemberCredit_AccountDetails(member); }
        int BackMoney(int member, const QString &code, const QString &set, int payMode, double money,
                      const QDate &date) override
        {
            // The window's interface has no value for the fourth argument, so 0 is passed. The
            // repayment goes through the manager and not straight to the DAO, which is how it
            // reaches both the server and the local tables.
            return t.mgr->MemberCreditBackMoney(member, code, set, 0, payMode, money, date);
        }
        void EnsureAccount(int member) override { t.m_dao->GetMemberCreditAccountId(member); }
        QString NewRepayBillCode() override
        {
            QString code;
            t.m_dao->GetNewCreditRepayBillCode(code);
            return code;
        }
        void RepayPayModes(PickList &list, bool a, bool w) override { t.m_dao->GetRepayPayModeList(list, a, w); }
        CreditRepay &t;
    };
    // Fixes the clock and the business day at 14 December 2026, so the date reported after a
    // repayment can be compared exactly. Run parameters still come from the test's own settings.
    struct System final : IPaySystem
    {
        explicit System(CreditRepay &t) : t(t) {}
        QString RunParam(const QString &name, const QString &def) override { return t.m_common.GetRunParam(name, def); }
        QDate BusinessToday() override { return QDate(2026, 12, 14); }
        QDateTime Now() override { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); }
        QString SysInfo(const QString &) override { return QString(); }
        CreditRepay &t;
    };
    std::unique_ptr<Tfm_MemberCreditAccountDetails> open()
    {
        // The callback keeps the date the window reports in noticed. m is read at this moment, so
        // a test that switches to another member must do so before calling open().
        auto dialog = std::make_unique<Tfm_MemberCreditAccountDetails>(
            s, int(m), text("钱七"), false, [this](const QDate &d) { noticed = d; }, true);
        // Loaded by hand, because the tests read the grid without showing the window first.
        dialog->LoadDetails();
        return dialog;
    }
    QList<QPair<int, double>> repayLines()
    {
        QList<QPair<int, double>> lines;
        // Type 3 picks out the repayment lines, and ordering by ID gives them in the order they
        // were stored. There is no filter by member or bill, so the result covers every repayment
        // booked in the test.
        auto q = m_db->query(QStringLiteral("select intPayMode, decPayMoney from Sale_BillPayDetails where intType=3 order by intID"));
        while (q.next())
            lines.append({q.value(0).toInt(), q.value(1).toDouble()});
        return lines;
    }

    qint64 m = 0;
    // The adapters keep only a reference to the fixture, so they can be built before SetUp has
    // run. They must stay above s, which is initialised from them.
    Credit creditAccounts{*this};
    System system{*this};
    UnreachedPayServices unreached;
    PayFormServices s{.credit = creditAccounts, .members = unreached, .trades = unreached, .system = system};
    QDate noticed;
};

TEST_F(CreditRepay, RepaymentRoundTripBooksThereAndHere)
{
    auto dialog = open();
    ASSERT_EQ(dialog->Grid()->rowCount(), 1);
    // Column 4 shows what was consumed, column 5 what was repaid and column 6 the balance after
    // the change, so the opening debt reads 80.00 and -80.00.
    EXPECT_EQ(dialog->Grid()->item(0, 4)->text(), QStringLiteral("80.00"));
    EXPECT_EQ(dialog->Grid()->item(0, 6)->text(), QStringLiteral("-80.00"));
    EXPECT_EQ(dialog->BillCode(), QStringLiteral("000001"));

    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    // The amount goes in before the pay mode, because changing the amount clears the mode already
    // chosen.
    dialog->SetAmount(30);
    dialog->ChoosePayMode(1);
    dialog->Repay();
    EXPECT_EQ(script.texts(), (QStringList{text("确定进行该次还款操作"), text("还款操作已完成")}));
    // The debt shrinks from -80 by 30 to -50, and the new grid row below must show the same
    // balance as the server.
    EXPECT_DOUBLE_EQ(credit(m), -50);
    EXPECT_EQ(repayLines(), (QList<QPair<int, double>>{{1, 30}}));
    EXPECT_EQ(count(QStringLiteral("Member_CreditAccountBackMoneyRecords"), QStringLiteral("vhrBillCode='000001'")), 1);
    // A fresh record and the account as the server now has it.
    EXPECT_EQ(dialog->BillCode(), QStringLiteral("000002"));
    ASSERT_EQ(dialog->Grid()->rowCount(), 2);
    EXPECT_EQ(dialog->Grid()->item(1, 5)->text(), QStringLiteral("30.00"));
    EXPECT_EQ(dialog->Grid()->item(1, 6)->text(), QStringLiteral("-50.00"));
    EXPECT_EQ(noticed, QDate(2026, 12, 14));
    dialog->show();
    shot(*dialog, "Tfm_MemberCreditAccountDetails");
    // The columns under the band "账户变动" show it above their own titles.
    auto *grid = dialog->findChild<QTableWidget *>();
    ASSERT_NE(grid, nullptr);
    // Column 1 carries the band's title and its own, parted by a line break, while column 6 lies
    // outside the band and has just its own.
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), text("账户变动\n发生时间"));
    EXPECT_EQ(grid->horizontalHeaderItem(6)->text(), text("账户余额"));
}

// A repayment above the debt (80 owed) asks first, naming both amounts:
// declined, nothing is booked; confirmed, it is booked. Up to the debt only
// the usual question comes.
TEST_F(CreditRepay, ARepaymentAboveTheDebtAsksNamingTheDebtAndTheAmount)
{
    // Declining 800 leaves the balance at -80. Confirming 100 books it whole, so -80 + 100 leaves
    // the member 20 in credit; the surplus is not cut off at the debt.
    const struct { double money; MessageService::Answer answer; QString asked; double balance; } cases[] = {
        {800, MessageService::Answer::No, Tfm_MemberCreditAccountDetails::AboveDebtQuestion(80, 800), -80},
        {100, MessageService::Answer::Yes, Tfm_MemberCreditAccountDetails::AboveDebtQuestion(80, 100), 20},
    };
    int n = 1;
    // Each case a member of its own who owes 80.
    const auto owing80 = [&] {
        // Replacing m makes the next open() work on the new member, so a balance changed by one
        // case can't leak into the next. SetUp has used S1, so the counter is raised first and the
        // bills here start at S2.
        m = member(text("钱七"), 0, 500);
        double fund = 0;
        mgr->MemberCreditConsume(int(m), QStringLiteral("S%1").arg(++n), 80, false, fund);
    };
    for (const auto &c : cases) {
        owing80();
        auto dialog = open();
        MessageService::Script script;
        script.answer(c.answer);
        dialog->SetAmount(c.money);
        dialog->ChoosePayMode(1);
        dialog->Repay();
        // Asserted and not merely expected, because first() below needs a list that is not empty.
        ASSERT_FALSE(script.texts().isEmpty());
        EXPECT_EQ(script.texts().first(), c.asked) << c.money;
        // The question about the debt takes the place of the usual one; the cashier is not asked
        // twice.
        EXPECT_FALSE(script.texts().contains(text("确定进行该次还款操作"))) << c.money;
        EXPECT_DOUBLE_EQ(credit(m), c.balance) << c.money;
    }
    EXPECT_EQ(Tfm_MemberCreditAccountDetails::AboveDebtQuestion(280, 2800),
              text("本次还款金额（2800.00元）大于该会员当前的挂账欠款（280.00元），确定进行该次还款操作吗？"));
    // Exactly the debt: the usual question only.
    owing80();
    // The boundary case: 80 is not above 80, so the plain question appears and the balance ends at
    // exactly 0.
    auto dialog = open();
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    dialog->SetAmount(80);
    dialog->ChoosePayMode(1);
    dialog->Repay();
    EXPECT_EQ(script.texts(), (QStringList{text("确定进行该次还款操作"), text("还款操作已完成")}));
    EXPECT_DOUBLE_EQ(credit(m), 0);
}

TEST_F(CreditRepay, RecordRulesBeforeAnythingIsBooked)
{
    auto dialog = open();
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    // A changed amount needs its pay mode chosen again.
    dialog->SetAmount(30);
    dialog->ChoosePayMode(6);
    // Going from 30 to 40 resets the mode to 0, so the Repay() below stops at the missing pay
    // mode.
    dialog->SetAmount(40);
    EXPECT_EQ(dialog->PayMode(), 0);
    dialog->Repay();
    dialog->SetAmount(0);
    // Mixed settlement needs an amount to divide. With 0 it is refused as soon as it is chosen,
    // and the combo box goes back to no selection.
    dialog->ChoosePayMode(10000);
    EXPECT_EQ(dialog->PayModeCombo()->currentIndex(), -1);
    // The missing pay mode is said before the question is asked.
    EXPECT_EQ(script.texts(), (QStringList{text("尚未设置还款的支付方式"), text("还款金额未设置或数值无效")}));
    // Although Yes was scripted, the question never came up, so the debt is unchanged and no line
    // is stored.
    EXPECT_DOUBLE_EQ(credit(m), -80);
    EXPECT_TRUE(repayLines().isEmpty());
}

// A mixed repayment offers only what a repayment line can be stored with,
// and stores one line per part.
TEST_F(CreditRepay, MixedRepaymentStoresOneLinePerPart)
{
    auto dialog = open();
    QList<int> offered;
    // Stands in for the mixed settlement dialog. It receives a set holding just the amount and
    // hands back the filled one; returning true counts as confirmed.
    dialog->EditPayModeSet = [&offered](QString &set, const QList<int> &modes, bool, bool, const QHash<int, QString> &) {
        offered = modes;
        EXPECT_EQ(Tvx_StrTools::GetParamValue(set, QStringLiteral("PayMoney")), QStringLiteral("100"));
        set = paySet({{"PayMoney", "100"}, {"PayMode_1", "50"}, {"PayMode_6", "50"}});
        return true;
    };
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    dialog->SetAmount(100);
    // Choosing 10000 runs the hook at once, which is why offered can be checked before Repay().
    dialog->ChoosePayMode(10000);
    EXPECT_EQ(offered, (QList<int>{1, 6, 8}));
    EXPECT_EQ(dialog->PayMode(), 10000);
    dialog->Repay();
    // 100 exceeds the debt of 80, so the scripted Yes answers the question about the debt, and the
    // balance becomes -80 + 100 = 20.
    EXPECT_DOUBLE_EQ(credit(m), 20);
    EXPECT_EQ(repayLines(), (QList<QPair<int, double>>{{1, 50}, {6, 50}}));
}

TEST(CreditRepayReceipt, PayModeTexts)
{
    // Mode 10000 and mode 6 have texts of their own and need no name. Mode 24 takes the name
    // passed in, and mode 10 without a name gives an empty text.
    EXPECT_EQ(Tfm_MemberCreditBill_Print::PayModeText(10000, QString()), QString::fromUtf8("混合结算"));
    EXPECT_EQ(Tfm_MemberCreditBill_Print::PayModeText(6, QString()), QString::fromUtf8("银行卡"));
    EXPECT_EQ(Tfm_MemberCreditBill_Print::PayModeText(24, QString::fromUtf8("储值券")), QString::fromUtf8("储值券"));
    EXPECT_EQ(Tfm_MemberCreditBill_Print::PayModeText(10, QString()), QString());
}

// ---- the mixed settlement dialog ------------------------------------------

QHash<int, QString> mixNames() { return {{21, QString::fromUtf8("美团券")}, {26, QString::fromUtf8("团购")}}; }

TEST(CompositePaySet, WritesPayMoneyThenTheUsedModesInTheirOrder)
{
    // The modes are passed out of order and amounts are entered as 21, 6, 1, yet both the rows and
    // the result come out in ascending order. 20 + 50 + 30 makes up the 100 exactly, and modes
    // without an amount are left out of the result.
    Tfm_CompositePaySet dialog(QStringLiteral("PayMoney=100"), {1, 6, 10, 8, 5, 21, 26}, false, true, true, mixNames());
    EXPECT_EQ(dialog.ShownModes(), (QList<int>{1, 5, 6, 8, 10, 21, 26}));
    MessageService::Script script;
    // An empty text means the step was accepted; a refusal returns its message.
    EXPECT_EQ(dialog.SetAmount(21, 20), QString());
    EXPECT_EQ(dialog.SetAmount(6, 50), QString());
    EXPECT_EQ(dialog.SetAmount(1, 30), QString());
    EXPECT_EQ(dialog.Confirm(), QString());
    EXPECT_EQ(dialog.Result(),
              paySet({{"PayMoney", "100"}, {"PayMode_1", "30"}, {"PayMode_6", "50"}, {"PayMode_21", "20"}}));
}

TEST(CompositePaySet, Refusals)
{
    struct Case
    {
        const char *name;
        QString input;
        std::function<QString(Tfm_CompositePaySet &)> step;
        const char *message;
    };
    // Limits are checked at two points: SetAmount() refuses 120 of 100 and -1 at once, while
    // Confirm() looks at the sum. There 40 leaves 60 unassigned, and 40 + 70 = 110 is too much
    // even though mode 5 has no row.
    const QList<Case> cases{
        {"SingleMode", QStringLiteral("PayMoney=100;PayMode_1=100"), [](Tfm_CompositePaySet &d) { return d.Confirm(); },
         "如果仅使用一种结算方式，请不要使用混合方式结算"},
        {"OverDue", QStringLiteral("PayMoney=100"), [](Tfm_CompositePaySet &d) { return d.SetAmount(6, 120); },
         "当前设置的结算金额已经大于应付金额"},
        {"Negative", QStringLiteral("PayMoney=100"), [](Tfm_CompositePaySet &d) { return d.SetAmount(1, -1); },
         "支付金额不得小于0"},
        {"Unassigned", QStringLiteral("PayMoney=100;PayMode_1=40"), [](Tfm_CompositePaySet &d) { return d.Confirm(); },
         "尚有未指定结算方式的未结算金额"},
        // A prefilled amount of a mode not offered still counts.
        {"HiddenPrefill", QStringLiteral("PayMoney=100;PayMode_1=40;PayMode_5=70"),
         [](Tfm_CompositePaySet &d) { return d.Confirm(); }, "指定结算的金额不得大于应结算金额"},
    };
    for (const Case &c : cases) {
        MessageService::Script script;
        Tfm_CompositePaySet dialog(c.input, {1, 6, 10, 8}, false, true, true, {});
        EXPECT_EQ(c.step(dialog), QString::fromUtf8(c.message)) << c.name;
        // The refusal must be both returned and shown once, and the dialog must not end as
        // accepted.
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
    }
}

// Through the real dialog: typed rows, confirmed with F2; Esc leaves the
// caller's text untouched.
TEST(CompositePaySet, TypedAndConfirmedInTheWindow)
{
    QString set = QStringLiteral("PayMoney=80");
    // Registered before Execute(), which does not return until the dialog is closed.
    onNextModal<Tfm_CompositePaySet>([](Tfm_CompositePaySet *d) {
        d->AmountEdit(1)->setText(QStringLiteral("30"));
        // In Qt setText() clears the modified flag and does not emit editingFinished, so both are
        // done by hand to act like typed input.
        d->AmountEdit(1)->setModified(true);
        d->AmountEdit(26)->setText(QStringLiteral("50"));
        d->AmountEdit(26)->setModified(true);
        d->AmountEdit(26)->setFocus();
        QMetaObject::invokeMethod(d->AmountEdit(1), "editingFinished");
        QMetaObject::invokeMethod(d->AmountEdit(26), "editingFinished");
        // Taken before F2 is sent, because F2 confirms and closes the dialog.
        shot(*d, "Tfm_CompositePaySet");
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(d, &f2);
    });
    EXPECT_TRUE(Tfm_CompositePaySet::Execute(set, {1, 6, 10, 8, 5, 26}, false, false, false, mixNames()));
    const QString typed = paySet({{"PayMoney", "80"}, {"PayMode_1", "30"}, {"PayMode_26", "50"}});
    EXPECT_EQ(set, typed);

    // reject() is what Qt runs for Esc. The set still holds the 50 of mode 26, which this second
    // call does not offer, and it must come back unchanged all the same.
    onNextModal<Tfm_CompositePaySet>([](Tfm_CompositePaySet *d) { d->reject(); });
    EXPECT_FALSE(Tfm_CompositePaySet::Execute(set, {1, 6}, false, false, false, {}));
    EXPECT_EQ(set, typed);
}

} // namespace
} // namespace quellix::test
