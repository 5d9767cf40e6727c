/*
 * Builds the wage periods and the wage sheet, registers the wage forms, and serves as the host
 * they call back. Most host calls are passed straight on to the system module, the system window
 * or the data access object. The exception is the backup, which names and makes a copy of the
 * database file and answers with a bool.
 */
#include "WageModules.h"

#include "MessagingModules.h"

#include "core/common/DatabaseBackup.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "data_access/Tdm_DAO.h"
#include "messaging/Tdm_CSSMS.h"
#include "shell/TdmSystemWin.h"
#include "staff/TDM_Employee.h"
#include "staff/wages/EmployeeWageSheet.h"
#include "staff/wages/WagePeriods.h"
#include "staff/wages/ui/WagesForms.h"
#include "sale/TDM_Sale.h"

namespace quellix {

WageModules::WageModules(TDMSys &sys, Tdm_DAO &dao, TDM_Employee &employee, TDM_Sale &sale, MessagingModules &messaging,
                         TdmSystemWin &systemWin)
    : m_sys(sys), m_dao(dao), m_systemWin(systemWin)
{
    TDMSys *s = &sys;
    // The clock is passed as a function, so the time is read from the system module at each call,
    // not fixed at start-up.
    m_periods = std::make_unique<WagePeriods>(s->ADOConnSQL(), s->SystemProfile(), [s] { return s->GetNow(); });
    m_sheet = std::make_unique<EmployeeWageSheet>(s->ADOConnSQL(), dao, employee, sale.Commission());
    WagesServices services;
    services.periods = m_periods.get();
    services.sheet = m_sheet.get();
    services.sms = &messaging.sms();
    services.host = this;
    WagesForms::Register(systemWin, services);
}

WageModules::~WageModules() = default;

bool WageModules::ShiftAttendance() { return m_sys.GetCanNewAttendance(); }

QString WageModules::ShopName() { return m_sys.GetShopName(); }

bool WageModules::RunReports(QString &message) { return m_systemWin.RunFunction(507, message); }

// The copy goes to the program's home, beside the other backups; a failed
// copy leaves the periods as they are.
bool WageModules::BackupBeforeStartPeriod()
{
    TDMSys &s = m_sys;
    // Zipped unless the trimmed parameter is exactly 0: a missing one counts as 1, and a word such
    // as no still zips.
    const bool zipped =
        s.GetRunParameter(QStringLiteral("BackupPackageZip"), QStringLiteral("1")).trimmed() != QLatin1String("0");
    // The name is precise to the minute: at 14:07 the time part is 1407, so two copies within that
    // minute share one name.
    const QString target = ProgramHome::file(QStringLiteral("PeriodBack") +
                                             s.GetNow().toString(QStringLiteral("yyyyMMdd HHmm")) +
                                             (zipped ? QStringLiteral(".mdbbkz") : QStringLiteral(".mdbbak")));
    try {
        return DatabaseBackup::Backup(s.ADOConnSQL().settings().databaseFile, target);
    } catch (const Exception &) {
        return false;
    }
}

void WageModules::LoadTurnoverGainSections() { m_dao.LoadTurnoverGainSections(); }

} // namespace quellix
