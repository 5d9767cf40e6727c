#include "PayFixture.h"

#include "core/gui/MessageService.h"
#include "core/widgets/BandedHeader.h"
#include "payment/ui/Tfm_BillMultiPayInput.h"
#include "tests/testmain/FormDriving.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace quellix::test {
namespace {

class PayLinesDialog : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        for (int mode : {1, 2, 5, 6, 10, 22})
            modes.append(QStringLiteral("m%1").arg(mode), mode);
        pay->SetPayModeList(modes);
        pay->SetShouldPay(0, 1, 100, 100, 100);
        pay->SelectPayMode(pmCash);
        pay->TypeAmount(0, 30);
    }
    PickList modes;
};

TEST_F(PayLinesDialog, AddsLinesUntilNothingIsUnpaidThenFinishes)
{
    MessageService::Script script;
    Tfm_BillMultiPayInput dialog(*pay, false, modes, true, false, {});
    // Whole-bill Alipay runs through its trade dialog, not as a line here.
    EXPECT_EQ(dialog.ModeCombo()->findData(22), -1);
    EXPECT_EQ(dialog.AddButton()->text(), u("增加支付记录"));
    dialog.AddOrFinish();
    EXPECT_EQ(dialog.CurrentLine(), 1);
    dialog.AddOrFinish();
    EXPECT_EQ(script.texts(), QStringList{u("当前结算项目尚未完成")});
    dialog.ChooseMode(pmBankCard);
    EXPECT_DOUBLE_EQ(pay->lines().at(1).payMoney, 70);
    EXPECT_EQ(dialog.AddButton()->text(), u("完成支付设置"));
    EXPECT_EQ(dialog.Grid()->rowCount(), 2);
    dialog.show();
    shot(dialog, "Tfm_BillMultiPayInput");
    dialog.AddOrFinish();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(pay->lines().size(), 2);
    EXPECT_TRUE(pay->IsFullyPaid());
}

TEST_F(PayLinesDialog, CancelRemovesEveryAddedLineButTheFirst)
{
    {
        Tfm_BillMultiPayInput dialog(*pay, false, modes, false, false, {});
        dialog.AddOrFinish();
        dialog.ChooseMode(pmCoupon);
        dialog.TypeAmount(20);
        dialog.AddOrFinish();
        EXPECT_EQ(pay->lines().size(), 3);
        dialog.reject();
    }
    ASSERT_EQ(pay->lines().size(), 1);
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 30);

    // Read only: nothing changes and nothing goes.
    pay->AddLine(pmBankCard);
    Tfm_BillMultiPayInput view(*pay, true, modes, false, false, {});
    EXPECT_FALSE(view.ModeCombo()->isEnabled());
    EXPECT_FALSE(view.AddButton()->isEnabled());
    view.reject();
    EXPECT_EQ(pay->lines().size(), 2);
}

// Through the real window: the credit page takes the bound card's member
// when the cashier says so.
TEST_F(PayLinesDialog, CreditTakesTheBoundMemberOnYes)
{
    pay->totals().boundMoneyCard = 7;
    pay->SetBoundMemberID(9);
    cards().memberCreditInfo = [](int) { return creditAccount(0, -1, true, QStringLiteral("M")); };
    int choices = 0;
    Tfm_BillMultiPayInput::Hooks hooks;
    hooks.selectCreditMember = [&choices] { return ++choices, 0; };
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    onNextModal<Tfm_BillMultiPayInput>([](Tfm_BillMultiPayInput *d) {
        d->AddOrFinish();
        d->ChooseMode(pmMemberCredit);
        d->SelectMember();
        d->AddOrFinish();
    });
    Tfm_BillMultiPayInput::Execute(*pay, false, modes, false, false, hooks);
    EXPECT_EQ(choices, 0);
    ASSERT_EQ(pay->lines().size(), 2);
    EXPECT_EQ(pay->lines().at(1).creditMemberID, 9);
    EXPECT_DOUBLE_EQ(pay->lines().at(1).payMoney, 70);
    EXPECT_TRUE(pay->HasMemberCredit());
}

// Through the real window: a credit amount beyond what the member may still
// owe, typed into the box and entered, is said in the system's words; the
// line keeps what it settled and the box shows it again, selected.
TEST_F(PayLinesDialog, ACreditAmountBeyondTheLimitIsSaidAndLosesNothing)
{
    // 200 owed on a limit of 300: 100 more at most.
    cards().memberCreditInfo = [](int) { return creditAccount(-200, 300, true, QStringLiteral("M")); };
    Tfm_BillMultiPayInput::Hooks hooks;
    hooks.selectCreditMember = [] { return 9; };
    MessageService::Script script;
    Tfm_BillMultiPayInput dialog(*pay, false, modes, false, false, hooks);
    dialog.resize(1024, 768);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.AddOrFinish();
    dialog.ChooseMode(pmMemberCredit);
    dialog.SelectMember();
    ASSERT_EQ(pay->lines().at(1).creditMemberID, 9) << script.texts().join('|').toStdString();
    const double settled = pay->lines().at(1).payMoney;
    ASSERT_GT(settled, 0);
    QLineEdit *amount = dialog.AmountEdit();
    ASSERT_TRUE(amount->isEnabled());
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("160"));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_TRUE(script.texts().contains(u("该会员挂账额度不足"))) << script.texts().join('|').toStdString();
    ASSERT_EQ(pay->lines().size(), 2);
    EXPECT_DOUBLE_EQ(pay->lines().at(1).payMoney, settled);
    EXPECT_EQ(pay->lines().at(1).creditMemberID, 9);
    EXPECT_DOUBLE_EQ(amount->text().toDouble(), settled) << amount->text().toStdString();
    EXPECT_EQ(dialog.Grid()->item(1, 2)->text(), QString::number(settled, 'f', 2));
    // The settled money under its band, the band shown once over its columns.
    EXPECT_EQ(dialog.Grid()->horizontalHeaderItem(2)->text(), u("结算\n金额"));
    EXPECT_NE(qobject_cast<BandedHeader *>(dialog.Grid()->horizontalHeader()), nullptr);
    shot(dialog, "Tfm_BillMultiPayInput-credit-refused");
    // An amount within the limit is then taken as ever.
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("50"));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(pay->lines().at(1).payMoney, 50) << script.texts().join('|').toStdString();
}

} // namespace
} // namespace quellix::test
