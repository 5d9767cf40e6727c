/*
 * Builds the data modules behind the turnover sheets, gathers raw pointers to them and to shared
 * services in one bundle, and registers the sheets with it. The object is also the host that the
 * bundle names, answering ShopName from the system module. It owns the modules, so the bundle's
 * pointers to them hold only while it lives.
 */
#include "TurnoverSheetModules.h"

#include "CommissionSheetNeighbours.h"
#include "MessagingModules.h"

#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "messaging/Tdm_CSSMS.h"
#include "reports/turnover/DayTurnoverSms.h"
#include "reports/turnover/EmployeeDaySheet.h"
#include "reports/turnover/EmployeeSaleSummary.h"
#include "reports/turnover/EmployeeTurnoverSheet.h"
#include "reports/turnover/MonthContrastSheet.h"
#include "reports/turnover/ShopDaySheet.h"
#include "DaoCommonAdapter.h"
#include "reports/turnover/StatisticsCategories.h"
#include "reports/turnover/ui/TurnoverSheetForms.h"
#include "sale/TDM_Sale.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

TurnoverSheetModules::TurnoverSheetModules(TDMSys &sys, Tdm_Common &common, DaoCommonAdapter &daoCommon, Tdm_DAO &dao,
                                           TDM_Sale &sale, MessagingModules &messaging,
                                           CommissionSheetNeighbours &calcSettings, TdmSystemWin &systemWin)
    : m_sys(sys)
{
    DbConnection &db = sys.ADOConnSQL();
    m_categories = std::make_unique<StatisticsCategories>(db);
    m_employeeDays = std::make_unique<EmployeeDaySheet>(db);
    // The commission calculator comes from the sale module and the SMS client below from the
    // messaging module, so both must be ready before this constructor runs.
    m_employeeTurnover = std::make_unique<EmployeeTurnoverSheet>(db, sale.Commission());
    m_saleSummary = std::make_unique<EmployeeSaleSummary>(db);
    m_sms = std::make_unique<DayTurnoverSms>(common, messaging.sms());
    m_monthContrast = std::make_unique<MonthContrastSheet>(db, dao);
    m_shopDays = std::make_unique<ShopDaySheet>(db);
    m_services.categories = m_categories.get();
    m_services.employeeDays = m_employeeDays.get();
    m_services.employeeTurnover = m_employeeTurnover.get();
    m_services.saleSummary = m_saleSummary.get();
    m_services.sms = m_sms.get();
    m_services.monthContrast = m_monthContrast.get();
    m_services.shopDays = m_shopDays.get();
    m_services.common = &daoCommon;
    m_services.dao = &dao;
    m_services.context = &common;
    m_services.calcSettings = &calcSettings;
    m_services.host = this;
    // Registration comes after the assignments above, so the bundle handed over already names each
    // module.
    TurnoverSheetForms::Register(systemWin, m_services);
}

// Defined where the module headers are included: unique_ptr needs complete types to delete them.
TurnoverSheetModules::~TurnoverSheetModules() = default;

QString TurnoverSheetModules::ShopName() { return m_sys.GetShopName(); }

} // namespace quellix
