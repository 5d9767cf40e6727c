/*
 * Connects the system module with the message boxes, the event loop, the client-access service and
 * the fingerprint service, by plain forwarding.
 */
#include "SystemLinks.h"

#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "devices/Tdm_Enroll.h"
#include "remote/TDM_ClientAccess.h"

#include <QCoreApplication>

namespace quellix {

void SystemLinks::ShowMessage(const QString &text) { MessageService::information(text, QStringLiteral("提示")); }

bool SystemLinks::AskQuestion(const QString &text)
{
    // Only Yes counts as consent; every other answer gives false.
    return MessageService::question(text, QStringLiteral("提示")) == MessageService::Answer::Yes;
}

// This asks the event loop to end and then returns, so the caller's next statements still run.
void SystemLinks::Terminate() { QCoreApplication::exit(0); }

int SystemLinks::ShopId() { return m_sys.ShopID(); }

QDate SystemLinks::BusinessDate() { return m_sys.GetBusinessDate(); }

bool SystemLinks::OnlineVisible() { return m_sys.GetOnLineVisible(); }

std::optional<QDateTime> SystemNeighbourLinks::ServerTime() { return m_access.ServerTime(); }

bool SystemNeighbourLinks::EnrollDriverAttached() { return m_enroll.HasDriver(); }

} // namespace quellix
