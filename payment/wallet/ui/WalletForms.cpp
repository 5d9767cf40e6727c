#include "WalletForms.h"

#include "Tfm_AlipayTradeDlg.h"
#include "Tfm_AlipayTradeRefund.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"
#include "core/gui/FunctionRegistry.h"

#include <QApplication>

namespace quellix {

int WalletForms::Charge(int payKind, double money, double beforePreferentMoney, bool coupons, QWidget *parent)
{
    Tdm_Alipay *alipay = Tdm_Alipay::Instance();
    if (!alipay)
        throw NotYetProvided();
    return Tfm_AlipayTradeDlg::Execute(*alipay, payKind, money, beforePreferentMoney, coupons, parent);
}

void WalletForms::GiveBack(int tradeId, QWidget *parent)
{
    Tdm_Alipay *alipay = Tdm_Alipay::Instance();
    if (!alipay)
        throw NotYetProvided();
    Tfm_AlipayTradeRefund::Execute(*alipay, tradeId, QString(), alipay->TradePayKind(tradeId), 0, QDateTime(), true,
                                   parent);
}

BillMultiPay::TradeHooks WalletForms::BillTradeHooks(Tdm_DAO &dao)
{
    // Sale bills are kind 1 among the bills a trade can pay.
    constexpr int saleBill = 1;
    Tdm_DAO *d = &dao;
    BillMultiPay::TradeHooks hooks;
    hooks.Charge = [](int kind, double money, double beforePreferent) {
        return Charge(kind, money, beforePreferent, true, QApplication::activeWindow());
    };
    hooks.GiveBack = [](int tradeId, int) {
        try {
            GiveBack(tradeId, QApplication::activeWindow());
        } catch (const Exception &e) {
            // Shown here: a void goes on past a trade it could not give back.
            MessageService::error(e.message(), MessageService::hintCaption(), QApplication::activeWindow());
            throw;
        }
    };
    hooks.Confirm = [](const QString &question) {
        return MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo,
                                        QApplication::activeWindow())
               == MessageService::Answer::Yes;
    };
    hooks.PaidTrade = [d](int billId, int &kind) { return d->GetBillPaidTrade(saleBill, billId, kind); };
    hooks.Link = [d](int tradeId, int billId) { d->BindTradeToBill(tradeId, saleBill, billId); };
    hooks.NotChargedText = &Tdm_Alipay::NotChargedText;
    hooks.VoidQuestion = &Tdm_Alipay::VoidQuestion;
    return hooks;
}

void WalletForms::Register(FunctionRegistry &systemWin, Tdm_Alipay &alipay, Tfm_AlipayTradeRecords::Authorize authorize)
{
    for (const int payKind : {int(tpkAlipay), int(tpkWeChatPay)}) {
        systemWin.RegisterFunction(payKind == tpkAlipay ? 617 : 618, [&alipay, payKind, authorize](FunctionCall &call) {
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
