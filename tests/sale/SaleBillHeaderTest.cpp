// The cashier's header frame and title line on their own, over a bill of
// the test shop: what the cashier types reaches the bill, a bound card's
// fields are shown, and showing the bill writes nothing back.
#include "CashierWindowFixture.h"

#include "tests/testmain/FormDriving.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace quellix;
using namespace quellix::test;

namespace {

class SaleBillHeader : public CashierWindowTest
{
protected:
    void SetUp() override
    {
        CashierWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        bill = std::make_unique<SaleBill>(
            SaleBill::Services{*m_sale, m_cashier, m_cashier, m_stock, nullptr, m_dao.get(), nullptr}, true);
        ASSERT_TRUE(bill->New());
        bill->TakeNewBillDefaults(m_now.date());
        frame = std::make_unique<TFram_SaleBillHeader>(*bill, *m_sale, TFram_SaleBillHeader::Readers{m_elsewhere, m_elsewhere});
        frame->ShowBill();
        frame->resize(760, 200);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        frame.reset();
        bill.reset();
        CashierWindowTest::TearDown();
    }
    QVariant value(const char *field) const { return bill->Value(QLatin1String(field)); }

    std::unique_ptr<SaleBill> bill;
    std::unique_ptr<TFram_SaleBillHeader> frame;
};

} // namespace

TEST_F(SaleBillHeader, WhatTheCashierTypesReachesTheBill)
{
    const struct
    {
        QLineEdit *edit;
        const char *field;
        QString typed;
    } cases[] = {
        {frame->vhrBuyerName, "vhrBuyerName", QStringLiteral("Li Na")},
        {frame->vhrBuyerTel, "vhrBuyerTel", QStringLiteral("13800000000")},
        {frame->vhrRemark, "vhrRemark", QStringLiteral("wash first")},
    };
    for (const auto &c : cases) {
        c.edit->setReadOnly(false);
        c.edit->clear();
        c.edit->setFocus();
        QTest::keyClicks(c.edit, c.typed);
        EXPECT_EQ(value(c.field).toString(), c.typed) << c.field;
    }
    // The add code is taken once the cashier leaves it, when no other bill has it.
    frame->DBEh_AddCode->clear();
    frame->DBEh_AddCode->setFocus();
    QTest::keyClicks(frame->DBEh_AddCode, QStringLiteral("A-17"));
    QTest::keyClick(frame->DBEh_AddCode, Qt::Key_Return);
    EXPECT_EQ(value("vhrAddCode").toString(), QStringLiteral("A-17"));
    // The sex chosen with the keyboard.
    frame->C_BuyerSex->setFocus();
    QTest::keyClick(frame->C_BuyerSex, Qt::Key_Down);
    EXPECT_EQ(value("intBuyerSex").toInt(), 2);
    // The preferential money is taken, and the window is told to work the
    // receivable out again.
    QSignalSpy preferential(frame.get(), &TFram_SaleBillHeader::PreferentialChanged);
    frame->C_PreferentialMoney->setFocus();
    QTest::keyClicks(frame->C_PreferentialMoney, QStringLiteral("5"));
    QTest::keyClick(frame->C_PreferentialMoney, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(value("decPreferentialMoney").toDouble(), 5.0);
    EXPECT_EQ(preferential.count(), 1);
    // A card number typed is handed on, not bound here.
    QSignalSpy entered(frame.get(), &TFram_SaleBillHeader::CardNumberEntered);
    frame->DBEh_MemberCardNO->setFocus();
    QTest::keyClicks(frame->DBEh_MemberCardNO, QStringLiteral(" 8001 "));
    QTest::keyClick(frame->DBEh_MemberCardNO, Qt::Key_Return);
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.first().first().toString(), QStringLiteral("8001"));
    shot(*frame, "cashier_header_typed");
}

TEST_F(SaleBillHeader, ShowingTheBillWritesNothingBack)
{
    bill->SetValue(QStringLiteral("vhrRemark"), QStringLiteral("老顾客"));
    bill->SetValue(QStringLiteral("decGainMoneyRote"), 0.5);
    QSignalSpy rote(frame.get(), &TFram_SaleBillHeader::GainMoneyRoteChanged);
    frame->ShowBill();
    EXPECT_EQ(frame->vhrRemark->text(), QStringLiteral("老顾客"));
    EXPECT_DOUBLE_EQ(frame->cxDBCE_GainMoneyRote->value(), 0.5);
    EXPECT_EQ(rote.count(), 0);
    // The cashier's own change of the coefficient is told.
    frame->cxDBCE_GainMoneyRote->setFocus();
    QTest::keyClick(frame->cxDBCE_GainMoneyRote, Qt::Key_Up);
    ASSERT_EQ(rote.count(), 1);
    EXPECT_DOUBLE_EQ(rote.first().first().toDouble(), 0.55);
}

TEST_F(SaleBillHeader, TheCardPanelShowsABoundCard)
{
    addCard(QStringLiteral("8001"), 1);
    m_cashier.LoadCardByCardNO(QStringLiteral("8001"), bill->CardRow());
    bill->TakeCardFromRow();
    QSignalSpy rote(frame.get(), &TFram_SaleBillHeader::GainMoneyRoteChanged);
    frame->ShowLoadedCard(false, 0.8);
    const std::pair<const char *, QString> shown[] = {
        {"CardNO", QStringLiteral("8001")},     {"CardTypeName", QStringLiteral("金卡")},
        {"SaleType", QStringLiteral("金额")},   {"Balance", QStringLiteral("500.00")},
        {"Balance2", QStringLiteral("500.00")}, {"Discount", QStringLiteral("0.90")},
    };
    for (const auto &[field, text] : shown)
        EXPECT_EQ(frame->CardField(QLatin1String(field))->text(), text) << field;
    // The card's own coefficient goes to the bill through the window.
    EXPECT_DOUBLE_EQ(frame->cxDBCE_GainMoneyRote->value(), 0.8);
    EXPECT_EQ(rote.count(), 1);
    shot(*frame, "cashier_header_card");

    // Cleared, the fields are empty and the coefficient is back at 1
    // without telling the bill.
    bill->ClearCard();
    frame->ClearCard();
    EXPECT_TRUE(frame->CardField(QStringLiteral("CardNO"))->text().isEmpty());
    EXPECT_DOUBLE_EQ(frame->cxDBCE_GainMoneyRote->value(), 1.0);
    EXPECT_EQ(rote.count(), 1);
}

TEST_F(SaleBillHeader, TheTitleShowsTheBillsNumberAndMarks)
{
    TFram_SaleBillTitle title(*bill);
    bill->AssignCode();
    title.ShowBill();
    EXPECT_EQ(title.DBEh_BillCode->text(), bill->Code());
    EXPECT_FALSE(bill->Code().isEmpty());
    EXPECT_TRUE(title.pnl_IsAccount->isHidden());
    bill->SetValue(QStringLiteral("intIsAccount"), 1);
    title.ShowBill();
    EXPECT_FALSE(title.pnl_IsAccount->isHidden());
    EXPECT_EQ(title.pnl_IsAccount->text(), QStringLiteral("已结"));
    EXPECT_EQ(title.Pnl_BackOut->text(), QStringLiteral("有效"));
}

// A card picked from the member list (F3 or its button) is handed on like
// a typed one; a shop that takes swipes only, or a settled bill, refuses
// the list before it opens.
TEST_F(SaleBillHeader, AMemberPickedFromTheListIsHandedOnWhereTheShopAllowsIt)
{
    // The member list, answering the card number the cashier picks.
    struct MemberList final : NoMemberForms
    {
        QString picked;
        int asked = 0;
        QString PickMemberCard(QWidget *) override
        {
            ++asked;
            return picked;
        }
    } list;
    list.picked = QStringLiteral("8001");
    TFram_SaleBillHeader panel(*bill, *m_sale, {list, m_elsewhere});
    QSignalSpy entered(&panel, &TFram_SaleBillHeader::CardNumberEntered);
    const struct
    {
        const char *name;
        bool onlySwipe;
        bool settled;
        QString refusal;
    } cases[] = {
        {"picked", false, false, {}},
        {"swipes only", true, false, QStringLiteral("不能选择会员,只能刷卡消费!")},
        {"settled bill", false, true, QStringLiteral("单据已结算!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_sale->SetFlag(SaleSettings::IsOnlySwipeCardOfSale, c.onlySwipe);
        bill->SetValue(QStringLiteral("intIsAccount"), c.settled ? 1 : 0);
        entered.clear();
        list.asked = 0;
        MessageService::Script script;
        panel.btnFindMember->click();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(list.asked, 1);
            ASSERT_EQ(entered.count(), 1);
            EXPECT_EQ(entered.first().first().toString(), QStringLiteral("8001"));
            EXPECT_EQ(panel.DBEh_MemberCardNO->text(), QStringLiteral("8001"));
        } else {
            EXPECT_EQ(list.asked, 0);
            EXPECT_EQ(entered.count(), 0);
            EXPECT_EQ(script.texts(), QStringList{c.refusal});
        }
    }
}
