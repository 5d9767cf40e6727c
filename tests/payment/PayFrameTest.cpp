#include "PayFixture.h"
#include "UnreachedPayServices.h"

#include "core/gui/MessageService.h"
#include "payment/ui/Tfm_BillMultiPayInput.h"
#include "payment/ui/Tfm_MemberCreditSelectMember.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "tests/testmain/FormDriving.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTimer>

namespace quellix::test {
namespace {

class PayFrame : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        PickList modes;
        modes.append(u("现金"), pmCash);
        modes.append(u("会员储值卡"), pmMoneyCard);
        modes.append(u("银行卡"), pmBankCard);
        modes.append(u("会员挂帐"), pmMemberCredit);
        pay->SetPayModeList(modes);
        frame = std::make_unique<Tfrm_BillMultiPay>(*pay);
        frame->resize(900, 40);
        frame->LoadBill(0);
        pay->SetShouldPay(0, 1, 100, 100, 100);
        frame->RefreshLayout();
    }
    std::unique_ptr<Tfrm_BillMultiPay> frame;
};

TEST_F(PayFrame, CashTypedOverUnpaidShowsChangeAndTheOtherModesButton)
{
    frame->SelectPayMode(pmCash);
    EXPECT_EQ(frame->ModeCombo()->currentText(), u("现金"));
    EXPECT_EQ(frame->ModeCombo()->count(), 4);
    frame->AmountEdit()->setText(QStringLiteral("120"));
    frame->AmountEdit()->setModified(true);
    frame->AmountTyped();
    EXPECT_EQ(frame->SecondValue()->text(), QStringLiteral("20.00"));
    EXPECT_TRUE(frame->SecondValue()->styleSheet().contains(QStringLiteral("red")));
    // Fully paid: nothing unpaid is shown, the lines are read as details.
    EXPECT_TRUE(frame->UnpaidValue()->isHidden());
    frame->show();
    shot(*frame, "Tfrm_BillMultiPay_cash");

    frame->AmountEdit()->setText(QStringLiteral("60"));
    frame->AmountEdit()->setModified(true);
    frame->AmountTyped();
    EXPECT_EQ(frame->UnpaidValue()->text(), QStringLiteral("40.00"));
    EXPECT_FALSE(frame->OtherButton()->isHidden());
    EXPECT_EQ(frame->OtherButton()->text(), u("其他方式"));
}

TEST_F(PayFrame, RefusedAmountIsShownAndTheLineKeepsItsMoney)
{
    MessageService::Script script;
    frame->SelectPayMode(pmBankCard);
    EXPECT_EQ(frame->AmountEdit()->text(), QStringLiteral("100.00"));
    frame->AmountEdit()->setText(QStringLiteral("150"));
    frame->AmountEdit()->setModified(true);
    frame->AmountTyped();
    EXPECT_EQ(script.texts(), QStringList{u("支付金额应该小于未结金额")});
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 100);
}

// A line the chosen mode filled whole locks the pay mode; "初始结算" starts
// the lines again with that mode and fills nothing in, so the mode is free
// again and the cashier types or chooses what this line pays.
TEST_F(PayFrame, StartingAgainLeavesTheLineEmptyAndThePayModeFree)
{
    frame->SelectPayMode(pmBankCard);
    ASSERT_TRUE(pay->IsFullyPaid());
    frame->RefreshLayout();
    EXPECT_FALSE(frame->ModeCombo()->isEnabled());
    EXPECT_FALSE(frame->ResetButton()->isHidden());
    frame->ResetButton()->click();
    ASSERT_EQ(pay->lines().size(), 1);
    EXPECT_EQ(pay->lines().first().payMode, pmBankCard);
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 0);
    EXPECT_FALSE(pay->IsFullyPaid());
    EXPECT_TRUE(frame->ModeCombo()->isEnabled());
    EXPECT_TRUE(frame->AmountEdit()->isEnabled());
    // The combo's own choice still fills the line.
    const int cash = frame->ModeCombo()->findData(pmCash);
    ASSERT_GE(cash, 0);
    frame->ModeCombo()->setCurrentIndex(cash);
    emit frame->ModeCombo()->activated(cash);
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 100);
}

TEST_F(PayFrame, CardModesWithoutACardOfferTheSwipeAndCreditTheMemberChoice)
{
    frame->ModeCombo()->setCurrentIndex(1);
    frame->ComboChosen(1);
    EXPECT_EQ(pay->lines().first().payMode, pmMoneyCard);
    EXPECT_EQ(frame->ModeCombo()->currentData().toInt(), pmMoneyCard);
    EXPECT_FALSE(frame->CardButton()->isHidden());
    EXPECT_TRUE(frame->AmountEdit()->isHidden());
    frame->ComboChosen(3);
    EXPECT_FALSE(frame->MemberButton()->isHidden());
    EXPECT_EQ(frame->MemberButton()->text(), u("选择会员"));
    cards().memberCreditInfo = [](int) { return creditAccount(0, -1, true, QStringLiteral("A")); };
    frame->OnSelectCreditMember = [] { return 9; };
    frame->Btn_SelectMemberClick();
    EXPECT_EQ(frame->MemberButton()->text(), u("重新选择会员"));
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 100);
    frame->show();
    shot(*frame, "Tfrm_BillMultiPay_credit");
}

// The member service of a shop without members.
struct NoMembers final : IPayMemberLookUp
{
    int MemberTotal(const QString &) override { return 0; }
    QString MemberPage(const QString &, int, int) override { return QString(); }
    bool CanFindByFingerprint() override { return false; }
    int MemberByFingerprint(QWidget *) override { return 0; }
};

class PayFrameCredit : public PayFrame
{
protected:
    void SetUp() override
    {
        PayFrame::SetUp();
        Tfrm_BillMultiPay::SetDefaultForms(&forms);
        cards().memberCreditInfo = [](int) { return creditAccount(0, -1, true, QStringLiteral("A")); };
    }
    void TearDown() override { Tfrm_BillMultiPay::SetDefaultForms(nullptr); }

    // The member choice, looked at and cancelled, as many times as it opens.
    void closeEveryMemberChoice()
    {
        auto *timer = new QTimer(frame.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [this] {
            if (auto *choice = qobject_cast<Tfm_MemberCreditSelectMember *>(QApplication::activeModalWidget())) {
                choices << choice->windowTitle();
                choice->reject();
            }
        });
        timer->start();
    }

    UnreachedPayServices unreached;
    NoMembers members;
    PayFormServices forms{.credit = unreached, .members = members, .trades = unreached, .system = unreached};
    QStringList choices;
};

// With nothing handed by the cashier, "选择会员" opens the member choice of
// the run, in the frame and on the credit page of the 多方式结算 dialog.
TEST_F(PayFrameCredit, TheMemberButtonOpensTheMemberChoiceInTheFrameAndInTheLinesDialog)
{
    MessageService::Script script;
    frame->SelectPayMode(pmMemberCredit);
    closeEveryMemberChoice();
    frame->MemberButton()->click();
    EXPECT_EQ(choices, QStringList{u("会员挂帐选择会员")}) << script.texts().join('|').toStdString();

    // Half of the bill by bank card, then the rest on credit in the dialog.
    frame->SelectPayMode(pmBankCard);
    frame->AmountEdit()->setText(QStringLiteral("40"));
    frame->AmountEdit()->setModified(true);
    frame->AmountTyped();
    ASSERT_FALSE(frame->OtherButton()->isHidden());
    onNextModal<Tfm_BillMultiPayInput>([](Tfm_BillMultiPayInput *d) {
        d->AddOrFinish();
        d->ChooseMode(pmMemberCredit);
        d->SelectMember();
        d->reject();
    });
    frame->OtherButton()->click();
    EXPECT_EQ(choices, (QStringList{u("会员挂帐选择会员"), u("会员挂帐选择会员")}))
        << script.texts().join('|').toStdString();
}

// Before start-up published the member service the choice says so.
TEST_F(PayFrameCredit, WithoutTheRunsServicesTheMemberChoiceSaysItIsNotThere)
{
    Tfrm_BillMultiPay::SetDefaultForms(nullptr);
    MessageService::Script script;
    frame->SelectPayMode(pmMemberCredit);
    frame->MemberButton()->click();
    EXPECT_EQ(script.texts(), QStringList{u("功能尚未提供")});
    EXPECT_EQ(pay->lines().first().creditMemberID, 0);
}

// A card bound to the bill: its member is offered first, and taken on Yes.
TEST_F(PayFrameCredit, TheBoundCardsMemberIsTakenOnYesAndTheChoiceOpensOnNo)
{
    pay->totals().boundMoneyCard = 7;
    pay->SetBoundMemberID(9);
    frame->SelectPayMode(pmMemberCredit);
    closeEveryMemberChoice();
    {
        MessageService::Script script;
        script.answer(MessageService::Answer::No);
        frame->MemberButton()->click();
        EXPECT_EQ(script.texts(), QStringList{u("直接选择帐单当前绑定卡的会员吗 ?")});
        EXPECT_EQ(choices.size(), 1);
        EXPECT_EQ(pay->lines().first().creditMemberID, 0);
    }
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    frame->MemberButton()->click();
    EXPECT_EQ(choices.size(), 1);
    EXPECT_EQ(pay->lines().first().creditMemberID, 9);
    EXPECT_DOUBLE_EQ(pay->lines().first().payMoney, 100);
}

} // namespace
} // namespace quellix::test
