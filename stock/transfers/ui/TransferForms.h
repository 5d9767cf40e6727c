#pragma once

namespace quellix {

class AllotSettings;
class FunctionRegistry;
class TransferBills;

// What the transfer windows are handed by start-up.
struct TransferServices
{
    TransferBills *bills = nullptr;
    AllotSettings *settings = nullptr;
};

// The transfer windows under their function numbers: the transfer history
// (435) and the warehouse's transfers confirmed here (430).
class TransferForms
{
public:
    TransferForms() = delete;
    static void Register(FunctionRegistry &registry, const TransferServices &services);
};

} // namespace quellix
