#pragma once

#include "Tfm_AlipayTradeRecords.h"

namespace quellix {

class TdmSystemWin;

// Opens the trade lists from the menu: 617 Alipay, 618 WeChat Pay.
class WalletForms
{
public:
    WalletForms() = delete;

    static void Register(TdmSystemWin &systemWin, Tdm_Alipay &alipay, Tfm_AlipayTradeRecords::Authorize authorize);
};

} // namespace quellix
