#include "WalletForms.h"

#include "Tfm_AlipayTradeDlg.h"
#include "Tfm_AlipayTradeRefund.h"

#include "core/tools/Exceptions.h"
#include "shell/TdmSystemWin.h"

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

void WalletForms::Register(TdmSystemWin &systemWin, Tdm_Alipay &alipay, Tfm_AlipayTradeRecords::Authorize authorize)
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
