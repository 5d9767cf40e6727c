#pragma once

#include <QString>

namespace quellix {

class DayTurnoverSms;
class EmployeeDaySheet;
class EmployeeSaleSummary;
class EmployeeTurnoverSheet;
class IRunContext;
class ITurnoverCalcSettings;
class MonthContrastSheet;
class ShopDaySheet;
class IDaoCommon;
class StatisticsCategories;
class Tdm_DAO;

// What the turnover sheets need of the program beyond their data modules.
class ITurnoverSheetHost
{
public:
    virtual ~ITurnoverSheetHost() = default;
    virtual QString ShopName() = 0;
};

// The data modules and neighbours the turnover sheets are built over,
// handed in by start-up.
struct TurnoverSheetServices
{
    StatisticsCategories *categories = nullptr;
    EmployeeDaySheet *employeeDays = nullptr;
    EmployeeTurnoverSheet *employeeTurnover = nullptr;
    EmployeeSaleSummary *saleSummary = nullptr;
    DayTurnoverSms *sms = nullptr;
    MonthContrastSheet *monthContrast = nullptr;
    ShopDaySheet *shopDays = nullptr;
    // The shop's extra pay modes.
    IDaoCommon *common = nullptr;
    // The lists of jobs, employees, item kinds and business periods.
    Tdm_DAO *dao = nullptr;
    // Run parameters and the business clock.
    IRunContext *context = nullptr;
    // The employee settings of the month's turnover commission and its first day.
    ITurnoverCalcSettings *calcSettings = nullptr;
    ITurnoverSheetHost *host = nullptr;
};

} // namespace quellix
