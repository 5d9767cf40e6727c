// The card-operation window's neighbours beyond the rules: the deposit's
// commission split with the cashier's calculators and the shop's switches,
// the card list as a picker, the fingerprint search of members, the points
// page's exchange of points for gifts and the printing of the card bills.
#include "ProgramModules.h"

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
    const CardOperateGainSplit::Calculators calc = CardOperateGainSplit::SaleCalculators(*sl);
    ops.calcGainMoney = calc.gainMoney;
    ops.calcTurnoverMoney = calc.turnoverMoney;
    ops.gainCanChangeTurnover = [sl] { return sl->GetFlag(SaleSettings::MemberCardGainCanChangeTurnover); };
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
    ops.pickCard = [list](QWidget *parent) { return TfrmMemberCardList::SelectMemberCard(list, parent); };

    ops.enrollEnabled = [s] { return s->GetEnrollEnabled(); };
    ops.canUseEnroll = [s] { return s->CanUseEnroll(); };
    // The reader and its events are made after the card screens: look them
    // up when the button is pressed.
    ops.findMemberByFingerprint = [this](QWidget *parent) {
        if (!shellServices.fingerprint || !memberEnroll)
            return 0;
        return Tfm_EnrollSearch::SearchByFingerprint(*shellServices.fingerprint, *memberEnroll, 3, parent);
    };

    ops.gifts.db = &s->ADOConnSQL();
    ops.gifts.controller = memberController.get();
    ops.gifts.Now = [s] { return s->GetNow(); };
    ops.gifts.UserID = [s] { return s->User().ID().toInt(); };
    ops.gifts.UserName = [s] { return s->User().Name(); };
    // Points the server took for a gift whose exchange could not be kept
    // here go back to the card.
    ops.gifts.CancelCentDeduct = [a = accountMgr.get()](int detailId) { a->DescCentCancel(detailId); };

    // The printing service was made before the card modules.
    const auto printer = [dm = member.get(), printing = billPrint.get()](auto print) {
        return [dm, printing, print](int id, QPagedPaintDevice *device) { print(*printing, *dm, id, device); };
    };
    ops.printSaveMoneyBill = printer(&CardBillPrinting::PrintSaveMoneyBill);
    ops.printWithdrawalBill = printer(&CardBillPrinting::PrintWithdrawal);
}

} // namespace quellix
