// The card-operation window's neighbours beyond the rules: the deposit's
// commission split with the cashier's calculators and the shop's switches,
// the card list as a picker, the fingerprint search of members, the points
// page's exchange of points for gifts and the printing of the card bills.
#include "ProgramModules.h"

#include "CardBillPrinter.h"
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
    TDM_Sale *sl = sale.get();
    ops.gainCalculator = &GainCalculator();
    ops.gainLookUp = [s, sl] {
        CardOperationServices::GainLookUp look;
        look.distMember = s->GetDistMember();
        look.distCostMember = s->ReadDistCostMember();
        look.hasDefault = s->GetHasDefaultSetting();
        look.turnoverFromOperate = sl->GetFlag(SaleSettings::CopyItemOptRateToPersTurnoverRate);
        return look;
    };

    CardListServices list;
    list.member = member.get();
    list.controller = memberController.get();
    list.gifts = giftCatalogue.get();
    list.user = s;
    cardOperationScreens = std::make_unique<CardOperationScreens>(*s, memberForms, list, shellServices, memberEnroll);
    ops.screens = cardOperationScreens.get();

    ops.gifts.db = &s->ADOConnSQL();
    ops.gifts.controller = memberController.get();
    ops.gifts.Now = [s] { return s->GetNow(); };
    ops.gifts.UserID = [s] { return s->User().ID().toInt(); };
    ops.gifts.UserName = [s] { return s->User().Name(); };
    // Points the server took for a gift whose exchange could not be kept
    // here go back to the card.
    ops.gifts.CancelCentDeduct = [a = accountMgr.get()](int detailId) { a->DescCentCancel(detailId); };

    // The printing service was made before the card modules.
    cardBillPrinter = std::make_unique<CardBillPrinter>(*billPrint, *member);
    ops.printer = cardBillPrinter.get();
}

} // namespace quellix
