/*
 * Follows wallet trades from the request to their final state, both through the dialogs and
 * through AlipayTradeFlow directly. A request returns at once; its result comes later as a
 * notification with the request's handle, which travels from the server through the push client
 * and the wallet module to OnTradeNotify and from there to the flow. A test therefore scripts the
 * server first, makes the request, waits until outcomes grows and then checks the flow's state,
 * the local trade rows and the server's status.
 */
#include "WalletFixture.h"

#include "payment/wallet/AlipayTradeFlow.h"
#include "payment/wallet/ui/Tfm_AlipayTradeDlg.h"
#include "payment/wallet/ui/Tfm_AlipayTradeRecords.h"
#include "payment/wallet/ui/Tfm_AlipayTradeRefund.h"

#include "core/gui/MessageService.h"
#include "server/ShopPushData.h"

#include "../testmain/FormDriving.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace quellix {
namespace {

using test::waitFor;

class WalletTrades : public test::WalletFixture
{
protected:
    // A flow whose notifications come through the module, as the dialog
    // wires them.
    std::unique_ptr<AlipayTradeFlow> subscribedFlow(double money)
    {
        auto flow = std::make_unique<AlipayTradeFlow>(*alipay, tpkAlipay, money, money);
        // The lambda holds a bare pointer to the flow. Moving the unique_ptr out leaves it valid,
        // but it must not be called once the flow is destroyed.
        alipay->OnTradeNotify = [this, f = flow.get()](int handle, const QDomDocument &result) {
            outcomes << f->Notified(handle, result);
        };
        // Subscribed only after the handler is set, so that no notification arrives while nobody
        // takes it.
        alipay->Subscribe();
        return flow;
    }

    // Holds the answer to each notification in order of arrival, ignored ones included, so tests
    // can wait on its size.
    QList<AlipayTradeFlow::Outcome> outcomes;
};

TEST_F(WalletTrades, ASuccessfulChargeIsKeptAndReturnedByTheDialog)
{
    Tfm_AlipayTradeDlg::HoldMSec = 50;
    runParams[QStringLiteral("Alipay_Dlg_PaySucceedExit")] = QStringLiteral("1");
    QString shownState;
    test::onNextModal<Tfm_AlipayTradeDlg>([&shownState](Tfm_AlipayTradeDlg *dialog) {
        test::shot(*dialog, "AlipayTradeDlg");
        // The blanks around the code must not stop the charge.
        dialog->Edit_AuthCode->setText(QStringLiteral(" 284763190254718365 "));
        dialog->Btn_RequestPay->click();
        // Read straight after the click, before the server's answer: the text shows that the
        // dialog waits and does not block.
        shownState = dialog->Label_TradeStatus->text();
    });
    // The queued action never closes the dialog, so Execute returns because the dialog closes
    // itself once the charge is paid.
    const int tradeId = Tfm_AlipayTradeDlg::Execute(*alipay, tpkAlipay, 88, 100, true);
    EXPECT_EQ(shownState, QStringLiteral("等待支付完成"));
    ASSERT_GT(tradeId, 0);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"),
                    QStringLiteral("intID=%1 and intStatus=1 and decMoney=88 and decReceiptMoney=88 and intPayKind=1 "
                                   "and intNHID=1")
                        .arg(tradeId)),
              1);
    QString tradeNo;
    double money = 0;
    QDateTime time;
    alipay->GetTrade(tradeId, tradeNo, money, time);
    EXPECT_EQ(serverStatus(tradeNo), 1);
    // The dialog gave the notifications back when it closed.
    EXPECT_EQ(push->SubscriberCount(), 0);
    EXPECT_FALSE(bool(alipay->OnTradeNotify));
}

TEST_F(WalletTrades, ARefusedChargeKeepsNothingAndTheFlowStartsOver)
{
    script(QStringLiteral("Wallet.Outcome"), QStringLiteral("fail"));
    auto flow = subscribedFlow(50);
    // An empty return means that the request went out. The refusal comes later, in the outcome's
    // failure text.
    EXPECT_EQ(flow->RequestPay(QStringLiteral("1234"), 1, {}), QString());
    EXPECT_EQ(flow->CurrentState(), AlipayTradeFlow::WaitingPay);
    ASSERT_TRUE(waitFor([&] { return !outcomes.isEmpty(); }));
    EXPECT_EQ(outcomes.first().failure, QStringLiteral("付款码已失效"));
    EXPECT_EQ(flow->CurrentState(), AlipayTradeFlow::PayFailed);
    // A refused charge leaves no id and no row, so there is nothing to clean up before the next
    // try.
    EXPECT_EQ(flow->TradeId(), 0);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails")), 0);
    flow->Reset();
    EXPECT_EQ(flow->StateText(), QStringLiteral("未付"));
    try {
        // Blanks alone count as no code, and that is reported by an exception, not by the returned
        // text.
        flow->RequestPay(QStringLiteral("   "), 1, {});
        ADD_FAILURE() << "an empty code was sent";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("付款码未扫入或填写"));
    }
}

TEST_F(WalletTrades, ALostNotificationTimesOutAndTheTradeIsCancelledFromTheList)
{
    script(QStringLiteral("Wallet.Outcome"), QStringLiteral("never"));
    auto flow = subscribedFlow(30);
    // Ticks are called by hand in place of a timer, so no real time passes. With a limit of 3 the
    // first two ticks return nothing and the third returns the timeout text.
    flow->WaitLimitSec = 3;
    ASSERT_EQ(flow->RequestPay(QStringLiteral("5555"), 1, {}), QString());
    EXPECT_EQ(flow->Tick(), QString());
    EXPECT_EQ(flow->StateText(), QStringLiteral("等待支付完成 已等待：1 秒"));
    flow->Tick();
    EXPECT_EQ(flow->Tick(), QStringLiteral("等待支付结果超时，请在交易记录中核对本次交易"));
    EXPECT_EQ(flow->CurrentState(), AlipayTradeFlow::PayFailed);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails")), 0);
    // The old flow is detached here, so the notification of the refund below cannot reach it.
    alipay->OnTradeNotify = nullptr;
    alipay->Unsubscribe();

    // The wallet took the money: the server's list shows the trade, which
    // has no local row, and the cashier gives it back from there.
    Tfm_AlipayTradeRefund::HoldMSec = 50;
    struct Consent : Tfm_AlipayTradeRecords::IAuthorize
    {
        int given = 0;
        // Counts the request and then agrees; the comma expression's value is its last part, true.
        bool Authorize(QWidget *) override { return ++given, true; }
    } consent;
    int &authorisations = consent.given;
    Tfm_AlipayTradeRecords list(*alipay, tpkAlipay, consent);
    list.LoadRecords();
    ASSERT_EQ(list.Records().size(), 1);
    // A copy, not a reference, because the list is filled again by the refund and the number is
    // still needed afterwards.
    const AlipayTradeRecord lost = list.Records().first();
    EXPECT_EQ(lost.tradeId, 0);
    EXPECT_EQ(list.Grid->item(0, 5)->text(), QStringLiteral("[无账单]"));
    // The script still says "never"; left so, the refund would wait for a notification that does
    // not come.
    script(QStringLiteral("Wallet.Outcome"), QStringLiteral("succeed"));
    test::onNextModal<Tfm_AlipayTradeRefund>([](Tfm_AlipayTradeRefund *dialog) {
        test::shot(*dialog, "AlipayTradeRefund");
        EXPECT_EQ(dialog->Label_RefundMoney->text(), QStringLiteral("30.00"));
        dialog->Btn_Refund->click();
    });
    list.RefundCurrent();
    EXPECT_EQ(authorisations, 1);
    EXPECT_EQ(serverStatus(lost.tradeNo), 2);
    // LoadRecords is not called again here: RefundCurrent has refreshed the list itself, and the
    // trade stays in it as refunded.
    ASSERT_EQ(list.Records().size(), 1);
    EXPECT_EQ(list.Records().first().StatusText(), QStringLiteral("已退款"));
    test::shot(list, "AlipayTradeRecords");
    try {
        list.RefundCurrent();
        ADD_FAILURE() << "a refunded trade was offered again";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("当前交易不能退款"));
    }
}

TEST_F(WalletTrades, ForgedAndStrayNotificationsAreNotRecordedAsPaid)
{
    // The server sends nothing by itself, so the notifications added below are the only ones the
    // flow gets.
    script(QStringLiteral("Wallet.Outcome"), QStringLiteral("never"));
    auto flow = subscribedFlow(20);
    ASSERT_EQ(flow->RequestPay(QStringLiteral("7777"), 1, {}), QString());
    const int awaited = flow->AwaitedHandle();
    // The amounts equal the 20 asked for, so a refusal cannot be due to a differing sum.
    const QString paid = QStringLiteral("<Result Succeed=\"True\" TradeNo=\"%1\" BuyerLogonID=\"x\" PayMoney=\"20\" "
                                        "ReceiptMoney=\"20\"/>");
    // Another window's handle: ignored, the wait goes on.
    ShopPushData::addEchoNotify(store(), 0, 1, paid.arg(QStringLiteral("20261214220099999999")), awaited + 50,
                                QDateTime::currentDateTime());
    ASSERT_TRUE(waitFor([&] { return !outcomes.isEmpty(); }));
    // Not taken means that the flow did not recognise the handle; its state stays as it was.
    EXPECT_FALSE(outcomes.first().taken);
    EXPECT_EQ(flow->CurrentState(), AlipayTradeFlow::WaitingPay);
    // The awaited handle with a trade the server never made.
    ShopPushData::addEchoNotify(store(), 0, 1, paid.arg(QStringLiteral("FORGED-1")), awaited,
                                QDateTime::currentDateTime());
    ASSERT_TRUE(waitFor([&] { return outcomes.size() >= 2; }));
    EXPECT_TRUE(outcomes.last().taken);
    // Success in the notification is not enough: the trade number must also be a paid trade on the
    // server before a row is written. The right handle still ends the wait, here as a failure.
    EXPECT_EQ(outcomes.last().failure, QStringLiteral("服务器上没有这笔已付款的交易"));
    EXPECT_EQ(flow->CurrentState(), AlipayTradeFlow::PayFailed);
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails")), 0);
}

TEST_F(WalletTrades, AReceiptThatDiffersIsQuestionedAndACancelMarksTheTrade)
{
    // The server reports 90 received where 100 is asked for.
    script(QStringLiteral("Wallet.ReceiptMoney"), QStringLiteral("90"));
    auto flow = subscribedFlow(100);
    ASSERT_EQ(flow->RequestPay(QStringLiteral("8888"), 1, {}), QString());
    ASSERT_TRUE(waitFor([&] { return !outcomes.isEmpty(); }));
    EXPECT_EQ(outcomes.first().mismatch,
              QStringLiteral("本次预计扣款 100.00 实际扣款 90.00，两数值不符，可能是因为未领券或自动领券失败或核销券失败，"
                             "是否马上作废本次交易?"));
    // The difference only raises a question. The trade is already paid and recorded, and giving it
    // back is a separate step.
    ASSERT_EQ(flow->CurrentState(), AlipayTradeFlow::Paid);
    const int tradeId = flow->TradeId();
    const QString tradeNo = flow->TradeNo();
    // The cancel works like the charge: an empty return means it was sent, and the second outcome
    // brings the result.
    ASSERT_EQ(flow->RequestCancel(), QString());
    EXPECT_EQ(flow->CurrentState(), AlipayTradeFlow::WaitingCancel);
    ASSERT_TRUE(waitFor([&] { return outcomes.size() >= 2; }));
    EXPECT_EQ(flow->CurrentState(), AlipayTradeFlow::Cancelled);
    // The row is kept and marked with status 2, not deleted.
    EXPECT_EQ(count(QStringLiteral("Alipay_TradeDetails"), QStringLiteral("intID=%1 and intStatus=2").arg(tradeId)), 1);
    EXPECT_EQ(serverStatus(tradeNo), 2);
}

TEST_F(WalletTrades, HandlesIncreaseAndRequestsCarryTheAmounts)
{
    runParams.clear();
    const int first = alipay->Pay(tpkAlipay, QStringLiteral("1"), 10, 12, 1, QDomDocument());
    const int second = alipay->Pay(tpkWeChatPay, QStringLiteral("2"), 10, 10, 1, QDomDocument());
    // The handle is what Pay returns. Both wallets draw on one counter, so a handle belongs to a
    // single request whatever the wallet.
    EXPECT_EQ(second, first + 1);
    const auto calls = remote->main->received(QStringLiteral("CommonRemoteCall"));
    ASSERT_FALSE(calls.isEmpty());
    // The last call is the WeChat one. Its two amounts are both 10, and the rate sent with them is
    // 1.00.
    const QString args = calls.last().arg(QStringLiteral("sArgs"));
    EXPECT_EQ(calls.last().arg(QStringLiteral("sCallName")), QStringLiteral("alipay_pay"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("money")), QStringLiteral("10.00")) << args.toStdString();
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("DiscountRate")), QStringLiteral("1.00"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("PayKind")), QStringLiteral("2"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("NotifyHandle")), QString::number(second));

    // A refund of a trade the server does not know is refused at once.
    try {
        alipay->Refund(tpkAlipay, QStringLiteral("NOPE"));
        ADD_FAILURE() << "an unknown trade was refunded";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("交易不存在"));
    }
    // The calls are fetched again because the earlier list was taken before the refund. The
    // refused request did reach the server and is now the last one.
    const QString refund = remote->main->received(QStringLiteral("CommonRemoteCall")).last().arg(QStringLiteral("sArgs"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(refund, QStringLiteral("tradeno")), QStringLiteral("NOPE"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(refund, QStringLiteral("Money")), QStringLiteral("0"));
    // Even a refused refund uses up a handle: after payments with 1 and 2 it carries 3.
    EXPECT_EQ(Tvx_StrTools::GetParamValue(refund, QStringLiteral("NotifyHandle")), QString::number(second + 1));
}

} // namespace
} // namespace quellix
