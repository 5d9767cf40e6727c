#include "PayFixture.h"

#include "core/gui/MessageService.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "tests/testmain/FormDriving.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

} // namespace
} // namespace quellix::test
