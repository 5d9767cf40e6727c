/*
 * Takes one sale bill through settlement, voiding and a settlement that fails halfway, using the
 * real dialogs on the wallet module. SetUp stacks the pieces from the bottom: the dialogs over the
 * wallet module, the bill trades over the dialogs, and the payment object that calls the trades
 * from ApplyPayments. The dialogs are modal, so a test queues its clicks first and then makes the
 * call that opens them. Results are checked on both sides, in the local trade and pay rows and in
 * the server's trade status.
 */
#include "WalletFixture.h"

#include "payment/BillMultiPay.h"
#include "payment/wallet/ui/Tfm_AlipayTradeDlg.h"
#include "payment/wallet/ui/Tfm_AlipayTradeRefund.h"
#include "payment/wallet/ui/WalletForms.h"

#include "core/gui/MessageService.h"

#include "../testmain/FormDriving.h"
#include "tests/payment/FakeCardBookings.h"

#include <QLineEdit>
#include <QPushButton>

namespace quellix {
namespace {

// Sale bill 5 (88, 100 before preferential) paid as a whole by Alipay
// through the real trade and give-back dialogs against the stand-in server.
class BillTrades : public test::WalletFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: it creates the database and the wallet module that everything below
        // is built on.
        WalletFixture::SetUp();
        Tfm_AlipayTradeDlg::HoldMSec = 50;
        Tfm_AlipayTradeRefund::HoldMSec = 50;
        runParams[QStringLiteral("Alipay_Dlg_PaySucceedExit")] = QStringLiteral("1");
        m_db->exec(QStringLiteral("insert into Sale_Bill (intID, vhrBillCode) values (5, 'XS0005')"));
        pay = std::make_unique<BillMultiPay>(*m_db, [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
        dialogs = std::make_unique<WalletTradeDialogs>(*alipay);
        trades = std::make_unique<WalletBillTrades>(*m_dao, *dialogs);
        pay->SetTrades(trades.get());
        pay->settings().alipayWhole = true;
        pay->totals().shouldPayMoney = 88;
        pay->totals().beforePreferentMoney = 100;
        pay->totals().shouldPayQuantity = 1;
        const int index = pay->AddLine(22);
        // The one line carries all of the 88 due, so nothing is left to pay. If it is not posted,
        // the fatal assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(pay->TypeAmount(index, 88).posted);
    }
    void TearDown() override
    {
        // The payment object goes first, while the trades it points to and the database it was
        // given still exist.
        pay.reset();
        WalletFixture::TearDown();
    }

    // Only queues the action, so it must be called before the ApplyPayments that opens the dialog.
    static void payWithCode()
    {
        test::onNextModal<Tfm_AlipayTradeDlg>([](Tfm_AlipayTradeDlg *dialog) {
            dialog->Edit_AuthCode->setText(QStringLiteral("284763190254718365"));
            dialog->Btn_RequestPay->click();
        });
    }
    static void giveBack()
    {
        test::onNextModal<Tfm_AlipayTradeRefund>([](Tfm_AlipayTradeRefund *dialog) { dialog->Btn_Refund->click(); });
    }
    QString tradeNo(int tradeId)
    {
        QString no;
        double money = 0;
        QDateTime time;
        alipay->GetTrade(tradeId, no, money, time);
        return no;
    }
    // On an empty table max() is null and toInt() turns that into 0, hence the callers' check for
    // an id above 0.
    int onlyTrade() { return m_db->scalar(QStringLiteral("select max(intID) from Alipay_TradeDetails")).toInt(); }

    std::unique_ptr<WalletTradeDialogs> dialogs;
    std::unique_ptr<WalletBillTrades> trades;
    test::FakeCardBookings cardSide;
    std::unique_ptr<BillMultiPay> pay;
};

TEST_F(BillTrades, SettledByAlipayThenVoidedWithItsRefund)
{
    payWithCode();
    pay->ApplyPayments(5, QStringLiteral("XS0005"), false);
    const int trade = onlyTrade();
    ASSERT_GT(trade, 0);
    const int row = m_db->scalar(QStringLiteral("select intID from Sale_BillPayDetails where intBillID=5 and intType=1"))
                        .toInt();
    // The trade must point at the pay line it settled, so status, money and the pay line's id have
    // to match in one row.
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"),
                    QStringLiteral("intID=%1 and intStatus=1 and decMoney=88 and intPayDetailID=%2 and intBillCate=1 "
                                   "and vhrBillCode='XS0005'")
                        .arg(trade)
                        .arg(row)),
              1);
    EXPECT_EQ(serverStatus(tradeNo(trade)), 1);

    script(QStringLiteral("Wallet.Outcome"), QStringLiteral("succeed"));
    MessageService::Script answers;
    answers.answer(MessageService::Answer::Yes);
    giveBack();
    pay->ApplyPayments(5, QStringLiteral("XS0005"), true);
    ASSERT_FALSE(answers.texts().isEmpty());
    EXPECT_EQ(answers.texts().first(), QStringLiteral("本单使用了支付宝进行支付，确定支付宝退款吗?"));
    EXPECT_EQ(serverStatus(tradeNo(trade)), 2);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"), QStringLiteral("intStatus=2")), 1);
    // Voiding keeps the trade row, its status gone from 1 to 2, but deletes the bill's pay lines.
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=5")), 0);
}

TEST_F(BillTrades, AFailedSettlementGivesTheChargeBack)
{
    // With a card bound the settlement also books on the card side. That booking throws when
    // Alipay has already been charged, so the charge has to be undone.
    pay->totals().boundMoneyCard = 7;
    cardSide.addPayPoints = [](bool, int, int, double, double, double &) -> int {
        throw Exception(QStringLiteral("卡账户扣款失败"));
    };
    pay->SetCardBookings(&cardSide);
    payWithCode();
    // Both dialogs are prepared up front because a single ApplyPayments call opens the pay dialog
    // and, after the failure, the refund dialog.
    giveBack();
    try {
        pay->ApplyPayments(5, QStringLiteral("XS0005"), false);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("结算失败: 卡账户扣款失败"));
    }
    const int trade = onlyTrade();
    ASSERT_GT(trade, 0);
    EXPECT_EQ(serverStatus(tradeNo(trade)), 2);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"), QStringLiteral("intStatus=2")), 1);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=5")), 0);
}

} // namespace
} // namespace quellix
