#pragma once

namespace quellix {

class AllotSettings;
class FunctionRegistry;
class IProductShortCodeFinder;
class TransferBills;
class TransferPrices;
class TransferRequests;

// What the transfer windows are handed by start-up.
struct TransferServices
{
    TransferBills *bills = nullptr;
    TransferRequests *requests = nullptr;
    TransferPrices *prices = nullptr;
    AllotSettings *settings = nullptr;
    IProductShortCodeFinder *productFinder = nullptr;
};

// The transfer windows under their function numbers: the warehouse's
// transfers confirmed here (430), the requests to the warehouse (432), the
// transfer history with the bills and the requests at this shop (435) and
// the transfer prices (436).
class TransferForms
{
public:
    TransferForms() = delete;
    static void Register(FunctionRegistry &registry, const TransferServices &services);
};

} // namespace quellix
