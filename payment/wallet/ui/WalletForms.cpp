/*
 * Connects the wallet dialogs to the rest of the program. WalletTradeDialogs opens the payment and
 * refund dialogs on one wallet module, and WalletBillTrades offers them for sale bills, with the
 * link between trade and bill kept through the DAO. WalletForms::Register puts the trade lists
 * into the function registry.
 */
#include "WalletForms.h"

#include "Tfm_AlipayTradeDlg.h"
#include "Tfm_AlipayTradeRefund.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"
#include "core/gui/FunctionRegistry.h"

#include <QApplication>

namespace quellix {

int WalletTradeDialogs::Charge(int payKind, double money, double beforePreferentMoney, bool coupons, QWidget *parent)
{
    return Tfm_AlipayTradeDlg::Execute(m_alipay, payKind, money, beforePreferentMoney, coupons, parent);
}

void WalletTradeDialogs::GiveBack(int tradeId, QWidget *parent)
{
    // The empty number, 0 and invalid time are only fillers: for an id above 0 the dialog reads
    // them from the trade's row.
    Tfm_AlipayTradeRefund::Execute(m_alipay, tradeId, QString(), m_alipay.TradePayKind(tradeId), 0, QDateTime(), true,
                                   parent);
}

namespace {
// Sale bills are kind 1 among the bills a trade can pay.
constexpr int kSaleBill = 1;
} // namespace

int WalletBillTrades::Charge(int kind, double money, double beforePreferent)
{
    // Coupons are always allowed here, and the active window serves as parent because the
    // interface passes no widget.
    return m_dialogs.Charge(kind, money, beforePreferent, true, QApplication::activeWindow());
}

// The kind is ignored, since the dialogs look up the wallet by the trade id.
void WalletBillTrades::GiveBack(int tradeId, int)
{
    try {
        m_dialogs.GiveBack(tradeId, QApplication::activeWindow());
    } catch (const Exception &e) {
        // Shown here: a void goes on past a trade it could not give back.
        MessageService::error(e.message(), MessageService::hintCaption(), QApplication::activeWindow());
        // Thrown on so that the caller also learns that the give-back failed.
        throw;
    }
}

bool WalletBillTrades::Confirm(const QString &question)
{
    return MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo,
                                    QApplication::activeWindow())
           == MessageService::Answer::Yes;
}

int WalletBillTrades::PaidTrade(int billId, int &kind)
{
    return m_dao.GetBillPaidTrade(kSaleBill, billId, kind);
}

void WalletBillTrades::Link(int tradeId, int billId)
{
    m_dao.BindTradeToBill(tradeId, kSaleBill, billId);
}

QString WalletBillTrades::NotChargedText(int kind)
{
    return Tdm_Alipay::NotChargedText(kind);
}

QString WalletBillTrades::VoidQuestion(int kind)
{
    return Tdm_Alipay::VoidQuestion(kind);
}

void WalletForms::Register(FunctionRegistry &systemWin, Tdm_Alipay &alipay, Tfm_AlipayTradeRecords::IAuthorize &authorize)
{
    for (const int payKind : {int(tpkAlipay), int(tpkWeChatPay)}) {
        // The wallet kind is captured by value, as it changes with each pass; the module and the
        // authoriser are captured by reference and must outlive the registered functions. A failed
        // load comes back as false with the reason in call.message.
        systemWin.RegisterFunction(payKind == tpkAlipay ? 617 : 618, [&alipay, payKind, &authorize](FunctionCall &call) {
            try {
                Tfm_AlipayTradeRecords::Execute(alipay, payKind, authorize, call.parent);
            } catch (const Exception &e) {
                call.message = e.message();
                return false;
            }
            return true;
        });
    }
}

} // namespace quellix
