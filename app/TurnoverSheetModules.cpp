#include "TurnoverSheetModules.h"

#include "CommissionSheetNeighbours.h"
#include "MessagingModules.h"
#include "ProgramModules.h"
#include "RequiredServices.h"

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

TurnoverSheetModules::TurnoverSheetModules(ProgramModules &modules) : m_modules(modules)
{
    DbConnection &db = modules.sys->ADOConnSQL();
    m_categories = std::make_unique<StatisticsCategories>(db);
    m_employeeDays = std::make_unique<EmployeeDaySheet>(db);
    m_employeeTurnover = std::make_unique<EmployeeTurnoverSheet>(db, modules.sale->Commission());
    m_saleSummary = std::make_unique<EmployeeSaleSummary>(db);
    m_sms = std::make_unique<DayTurnoverSms>(*modules.common, modules.messaging->sms());
    m_monthContrast = std::make_unique<MonthContrastSheet>(db, *modules.dao);
    m_shopDays = std::make_unique<ShopDaySheet>(db);
    m_services.categories = m_categories.get();
    m_services.employeeDays = m_employeeDays.get();
    m_services.employeeTurnover = m_employeeTurnover.get();
    m_services.saleSummary = m_saleSummary.get();
    m_services.sms = m_sms.get();
    m_services.monthContrast = m_monthContrast.get();
    m_services.shopDays = m_shopDays.get();
    m_services.common = modules.daoCommon.get();
    m_services.dao = modules.dao.get();
    m_services.context = modules.common.get();
    m_services.calcSettings = modules.commissionSheetNeighbours.get();
    m_services.host = this;
    TurnoverSheetForms::Register(*modules.systemWin, m_services);
}

TurnoverSheetModules::~TurnoverSheetModules() = default;

void TurnoverSheetModules::NeedWires(RequiredServices &r) const
{
    const QString sheets = QStringLiteral("营业报表");
    r.NeedAll(sheets, {
        {"dao", m_services.dao != nullptr},
        {"context", m_services.context != nullptr},
        {"calcSettings", m_services.calcSettings != nullptr},
        {"sms", m_services.sms != nullptr},
        {"common", m_services.common != nullptr},
    });
}

QString TurnoverSheetModules::ShopName() { return m_modules.sys->GetShopName(); }

} // namespace quellix
