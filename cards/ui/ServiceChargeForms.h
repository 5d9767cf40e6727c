#pragma once

#include "ServiceChargeFormServices.h"

class QWidget;

namespace quellix {

class FunctionRegistry;

// The service-charge dialogs registered with the dispatcher at start-up
// (334), and the question after log-in that opens them.
class ServiceChargeForms
{
public:
    ServiceChargeForms() = delete;
    static void Register(FunctionRegistry &systemWin, const ServiceChargeFormServices &services);
    // Asks "马上操作会员卡扣除服务费吗 ?" when the shop wants to be asked
    // after log-in, and opens the run dialog on Yes.
    static void AskServiceChargeDeduct(const ServiceChargeFormServices &services, bool prompt, QWidget *parent = nullptr);
};

} // namespace quellix
