#pragma once

#include "reports/turnover/ui/TurnoverSheetServices.h"

#include <memory>

namespace quellix {

class CommissionSheetNeighbours;
class DaoCommonAdapter;
class MessagingModules;
class TDMSys;
class TDM_Sale;
class Tdm_Common;
class Tdm_DAO;
class TdmSystemWin;

// The turnover sheets of a run: their data modules over the shop's
// connection, wired to the data access object, the common services, the
// employee settings and the SMS client start-up built before them; the
// sheets are declared under their function numbers here.
class TurnoverSheetModules : public ITurnoverSheetHost
{
public:
    TurnoverSheetModules(TDMSys &sys, Tdm_Common &common, DaoCommonAdapter &daoCommon, Tdm_DAO &dao, TDM_Sale &sale,
                         MessagingModules &messaging, CommissionSheetNeighbours &calcSettings, TdmSystemWin &systemWin);
    ~TurnoverSheetModules() override;
    TurnoverSheetModules(const TurnoverSheetModules &) = delete;
    TurnoverSheetModules &operator=(const TurnoverSheetModules &) = delete;

    const TurnoverSheetServices &services() const { return m_services; }

    QString ShopName() override;

private:
    TDMSys &m_sys;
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
