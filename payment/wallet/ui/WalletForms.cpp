#include "WalletForms.h"

#include "core/tools/Exceptions.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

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
