/*
 * Supplies an upload pass with its identity, address, key and clock, read from the system module
 * at each call, and passes its messages on.
 */
#include "SaleUploadSession.h"

#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"

namespace quellix {

int SaleUploadSession::ShopId() { return m_sys.ShopID(); }

QString SaleUploadSession::UploadUrl() { return TDMSysWeb::GetUploadUrl(m_sys.ShopSvrWSUrl(), m_sys.HostUrl()); }

// Yields an empty text when the secrets hold no such entry.
QString SaleUploadSession::UploadKey() { return m_sys.GetSecrets().value(QStringLiteral("UpLoadKey"), QString()); }

QString SaleUploadSession::UserName() { return m_sys.User().Name(); }

QDateTime SaleUploadSession::Now() { return m_sys.GetNow(); }

void SaleUploadSession::Log(const QString &text) { m_common.LogText(text); }

// Logs the text before posting it as an asynchronous message.
void SaleUploadSession::TellShop(const QString &text)
{
    m_common.LogText(text);
    m_common.PostAsyncMessage(0, text);
}

bool SaleUploadSession::MayRelist() { return m_sys.IsSystemAdmin(); }

} // namespace quellix
