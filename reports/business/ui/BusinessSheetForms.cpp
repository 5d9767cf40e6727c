#include "BusinessSheetForms.h"

#include "TfrmSaleStatus.h"

#include "core/gui/FunctionRegistry.h"
#include "reports/business/IBusinessSheetShop.h"

namespace quellix {

void BusinessSheetForms::Register(FunctionRegistry &registry, const BusinessSheetServices &services)
{
    const BusinessSheetServices s = services;
    if (s.saleStatus && s.shop)
        registry.RegisterFunction(610, [s](FunctionCall &call) {
            TfrmSaleStatus::Execute(*s.saleStatus, s.businessDay, s.sms, s.shop->BusinessDate(), call.parent);
            return true;
        });
}

} // namespace quellix
