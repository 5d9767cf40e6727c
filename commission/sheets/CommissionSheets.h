#pragma once

#include "CommissionSheetServices.h"

namespace quellix {

class FunctionRegistry;

// The commission sheets under their function numbers: the card-operation
// commission review (208), the monthly tiered calculation (209) and the
// commission summary (212) and the employee synchronisation with the
// server (715).
class CommissionSheets
{
public:
    CommissionSheets() = delete;
    static void Register(FunctionRegistry &systemWin, const CommissionSheetServices &services);
    // The turnover summaries from the employees' day totals: the combined
    // summary (215) and the summary per item (517).
    static void RegisterTurnoverSummaries(FunctionRegistry &registry, const CommissionSheetServices &services);
};

} // namespace quellix
