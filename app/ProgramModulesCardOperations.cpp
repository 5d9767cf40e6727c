// The card-operation window's neighbours beyond the rules: the deposit's
// commission split with the cashier's calculators and the shop's switches,
// the card list as a picker, the fingerprint search of members, the points
// page's exchange of points for gifts and the printing of the card bills.
#include "ProgramModules.h"
#include "FingerprintModules.h"

#include "CardBillPrinter.h"
#include "CardOperationNeighbours.h"
#include "CardOperationScreens.h"
#include "cards/CardOperationServices.h"
#include "cards/ui/CardBillPrinting.h"
#include "cards/ui/CardListServices.h"
#include "cards/ui/Tfm_EnrollSearch.h"
#include "cards/ui/TfrmMemberCardList.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "commission/ui/CardOperateGainSplit.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "members/TMemberController.h"
#include "platform/FingerprintEnroll.h"
#include "platform/FingerprintReader.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "sale/print/TDMBillPrint.h"

namespace quellix {

void ProgramModules::WireCardOperationExtras(CardOperationServices &ops)
{
    TDMSys *s = sys.get();
    ops.gainCalculator = &GainCalculator();
    ops.gains = cardOperationNeighbours.get();

    CardListServices list;
    list.member = member.get();
    list.controller = memberController.get();
    list.gifts = giftCatalogue.get();
    list.user = s;
    cardOperationScreens = std::make_unique<CardOperationScreens>(*s, memberForms, list, shellServices, fingerprint->memberEnroll());
    ops.screens = cardOperationScreens.get();

    // The points page exchanges over the program's gift catalogue; one
    // exchange serves, as the windows are modal.
    giftExchange = std::make_unique<CentConvertGiftExchange>(s->ADOConnSQL(), *memberController, *cardOperationNeighbours);
    ops.gifts = giftExchange.get();
    ops.catalogue = giftCatalogue.get();

    // The printing service was made before the card modules.
    cardBillPrinter = std::make_unique<CardBillPrinter>(*billPrint, *member);
    ops.printer = cardBillPrinter.get();
}

} // namespace quellix
