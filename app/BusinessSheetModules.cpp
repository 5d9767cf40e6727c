#include "BusinessSheetModules.h"

#include "MessagingModules.h"
#include "ProgramModules.h"

#include "core/common/Tdm_Common.h"
#include "core/data/MemTable.h"
#include "core/sys/TDMSys.h"
#include "messaging/Tdm_CSSMS.h"
#include "reports/business/SaleStatusSheet.h"
#include "reports/business/ui/BusinessSheetForms.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

BusinessSheetModules::BusinessSheetModules(ProgramModules &modules) : m_modules(modules)
{
    TDMSys *s = modules.sys.get();
    m_saleStatus = std::make_unique<SaleStatusSheet>(s->ADOConnSQL(), *modules.businessDaySources, *this);
    BusinessSheetServices services;
    services.shop = this;
    services.saleStatus = m_saleStatus.get();
    services.businessDay = modules.businessDay.get();
    services.sms = modules.messaging ? &modules.messaging->sms() : nullptr;
    BusinessSheetForms::Register(*modules.systemWin, services);
}

BusinessSheetModules::~BusinessSheetModules() = default;

QList<IBusinessSheetShop::ExtraPayMode> BusinessSheetModules::ExtraPayModes()
{
    QList<ExtraPayMode> modes;
    const MemTable &t = m_modules.common->PayModeExtra();
    for (int row = 0; row < t.rowCount(); ++row) {
        const MemRow r(t, row);
        ExtraPayMode m;
        m.payMode = r.value(QStringLiteral("intPayMode")).toInt();
        m.name = r.value(QStringLiteral("vhrName")).toString();
        m.show = r.value(QStringLiteral("bitShow")).toBool();
        m.canSale = r.value(QStringLiteral("bitCanSale")).toBool();
        m.canFund = r.value(QStringLiteral("bitCanFund")).toBool();
        m.canBack = r.value(QStringLiteral("bitCanBack")).toBool();
        m.isIncome = r.value(QStringLiteral("bitIsIncome")).toBool();
        modes.append(m);
    }
    return modes;
}

QString BusinessSheetModules::ShopName() { return m_modules.sys->GetShopName(); }

QString BusinessSheetModules::BossMobile() { return m_modules.sys->GetBossMobilePhone(); }

bool BusinessSheetModules::NewAccountStyle()
{
    const QString v = m_modules.common->GetRunParam(QStringLiteral("EnableACNewStyle"), QStringLiteral("false")).trimmed();
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

QDate BusinessSheetModules::BusinessDate() { return m_modules.sys->GetBusinessDate(); }

QDateTime BusinessSheetModules::Now() { return m_modules.sys->GetNow(); }

bool BusinessSheetModules::HasRight(int functionId) { return m_modules.sys->GetPurview(functionId) != plRefuse; }

int BusinessSheetModules::UserID() { return m_modules.sys->User().ID().toInt(); }

} // namespace quellix
