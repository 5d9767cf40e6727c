#pragma once

namespace quellix {

class BillTrialSheet;
class CardSufficientWithdrawalDetails;
class FunctionRegistry;
class ITradeRefundScreen;
class MemberCreditOperateTotal;
class IBusinessSheetShop;
class ISMSClient;
class SaleStatusSheet;
class TDM_Business_Day;

// What the business sheets are handed by start-up.
struct BusinessSheetServices
{
    IBusinessSheetShop *shop = nullptr;
    SaleStatusSheet *saleStatus = nullptr;
    TDM_Business_Day *businessDay = nullptr;
    ISMSClient *sms = nullptr;
    CardSufficientWithdrawalDetails *depositDetails = nullptr;
    ITradeRefundScreen *refunds = nullptr;
    MemberCreditOperateTotal *memberCredit = nullptr;
    BillTrialSheet *billAudit = nullptr;
};

// The business sheets under their function numbers: the business status
// (610), the cashier bill audit (609), the member credit summary (316) and the card deposits and
// withdrawals (318), declared with the dispatcher.
class BusinessSheetForms
{
public:
    BusinessSheetForms() = delete;
    static void Register(FunctionRegistry &registry, const BusinessSheetServices &services);
};

} // namespace quellix
