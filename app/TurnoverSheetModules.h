#pragma once

#include "reports/turnover/ui/TurnoverSheetServices.h"

#include <memory>

namespace quellix {

class ProgramModules;
class RequiredServices;

// The turnover sheets of a run: their data modules over the shop's
// connection, wired to the data access object, the common services, the
// employee settings and the SMS client start-up built before them; the
// sheets are declared under their function numbers here.
class TurnoverSheetModules : public ITurnoverSheetHost
{
public:
    explicit TurnoverSheetModules(ProgramModules &modules);
    ~TurnoverSheetModules() override;
    TurnoverSheetModules(const TurnoverSheetModules &) = delete;
    TurnoverSheetModules &operator=(const TurnoverSheetModules &) = delete;

    const TurnoverSheetServices &services() const { return m_services; }
    // What the sheets need, for the start-up check.
    void NeedWires(RequiredServices &r) const;

    QString ShopName() override;

private:
    ProgramModules &m_modules;
    std::unique_ptr<StatisticsCategories> m_categories;
    std::unique_ptr<EmployeeDaySheet> m_employeeDays;
    std::unique_ptr<EmployeeTurnoverSheet> m_employeeTurnover;
    std::unique_ptr<EmployeeSaleSummary> m_saleSummary;
    std::unique_ptr<DayTurnoverSms> m_sms;
    std::unique_ptr<MonthContrastSheet> m_monthContrast;
    std::unique_ptr<ShopDaySheet> m_shopDays;
    TurnoverSheetServices m_services;
};

} // namespace quellix
