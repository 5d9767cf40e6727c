#pragma once

#include "TurnoverSheetServices.h"

namespace quellix {

class FunctionRegistry;

// The turnover sheets under their function numbers: the employee's sales
// summary (210), the month comparisons of employees (509) and item kinds
// (510), the employee's days of a month (511), the shop's days of a month (512) and the employees'
// turnover and commission by day (513) and by month (514).
class TurnoverSheetForms
{
public:
    TurnoverSheetForms() = delete;
    static void Register(FunctionRegistry &registry, const TurnoverSheetServices &services);
};

} // namespace quellix
