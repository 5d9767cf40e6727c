#include "SystemLinks.h"

#include "ProgramModules.h"
#include "FingerprintModules.h"
#include "ClientAccessModules.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "devices/Tdm_Enroll.h"
#include "remote/TDM_ClientAccess.h"

#include <QCoreApplication>

namespace quellix {

void SystemLinks::ShowMessage(const QString &text) { MessageService::information(text, QStringLiteral("提示")); }

bool SystemLinks::AskQuestion(const QString &text)
{
    return MessageService::question(text, QStringLiteral("提示")) == MessageService::Answer::Yes;
}

void SystemLinks::Terminate() { QCoreApplication::exit(0); }

std::optional<QDateTime> SystemLinks::ServerTime()
{
    // The system module is made, and may ask, before the client access.
    if (m.clientAccess)
        return m.clientAccess->access().ServerTime();
    return std::nullopt;
}

bool SystemLinks::EnrollDriverAttached()
{
    // The system module is made, and may ask, before the fingerprint module.
    return m.fingerprint && m.fingerprint->enroll().HasDriver();
}

int SystemLinks::ShopId() { return m.sys->ShopID(); }

QDate SystemLinks::BusinessDate() { return m.sys->GetBusinessDate(); }

bool SystemLinks::OnlineVisible() { return m.sys->GetOnLineVisible(); }

} // namespace quellix
