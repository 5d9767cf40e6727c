/*
 * Binds four function numbers to the business sheet windows. A number is registered only when the
 * services its window cannot do without were handed in; its handler then opens the window with
 * them and returns true.
 */
#include "BusinessSheetForms.h"

#include "Tfm_BillTrialSheet.h"
#include "Tfm_CardSufficientWithdrawalDetails.h"
#include "Tfm_MemberCreditOperateTotal.h"
#include "TfrmSaleStatus.h"

#include "core/gui/FunctionRegistry.h"
#include "reports/business/IBusinessSheetShop.h"

namespace quellix {

void BusinessSheetForms::Register(FunctionRegistry &registry, const BusinessSheetServices &services)
{
    // Each handler keeps its own copy of these pointers, so the struct passed in may go away, but
    // the objects behind them must outlive the handlers.
    const BusinessSheetServices s = services;
    if (s.saleStatus && s.shop)
        registry.RegisterFunction(610, [s](FunctionCall &call) {
            // businessDay and sms are passed on even when null; the business date is asked for at
            // each opening, not at registration.
            TfrmSaleStatus::Execute(*s.saleStatus, s.businessDay, s.sms, s.shop->BusinessDate(), call.parent);
            return true;
        });
    if (s.billAudit && s.shop)
        registry.RegisterFunction(609, [s](FunctionCall &call) {
            Tfm_BillTrialSheet::Execute(*s.billAudit, call.readOnly, s.shop->UserID(), s.shop->BusinessDate(), call.parent);
            return true;
        });
    if (s.memberCredit)
        registry.RegisterFunction(316, [s](FunctionCall &call) {
            Tfm_MemberCreditOperateTotal::Execute(*s.memberCredit, call.parent);
            return true;
        });
    if (s.depositDetails && s.shop)
        registry.RegisterFunction(318, [s](FunctionCall &call) {
            // Corrections change bills: a read-only opening shows the list alone.
            Tfm_CardSufficientWithdrawalDetails::Execute(*s.depositDetails, s.refunds, !call.readOnly,
                                                         s.shop->BusinessDate(), call.parent);
            return true;
        });
}

} // namespace quellix
