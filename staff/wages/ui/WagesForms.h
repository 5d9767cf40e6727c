#pragma once

namespace quellix {

class EmployeeWageSheet;
class FunctionRegistry;
class ISMSClient;
class IWageSheetHost;
class WagePeriods;

// What the wage sheet is handed by start-up.
struct WagesServices
{
    WagePeriods *periods = nullptr;
    EmployeeWageSheet *sheet = nullptr;
    ISMSClient *sms = nullptr;
    IWageSheetHost *host = nullptr;
};

// The wage sheet under function 205, declared with the dispatcher.
class WagesForms
{
public:
    WagesForms() = delete;
    static void Register(FunctionRegistry &registry, const WagesServices &services);
};

} // namespace quellix
