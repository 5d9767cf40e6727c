#include "ServerStatusSources.h"

#include "core/common/Tdm_Common.h"
#include "core/sys/DbConnection.h"
#include "data_access/Tdm_DAO.h"
#include "data_access/Tdm_UploadRecords.h"

namespace quellix {

int ServerStatusSources::UploadWaitCount() { return m_uploads.PendingCount(); }

QString ServerStatusSources::SysInfo(const QString &name)
{
    QString value;
    m_dao.GetSysInfo(name, value);
    return value;
}

// The rebuild runs on a thread of its own: its connection goes with it.
void ServerStatusSources::RebuildKeyCorr()
{
    try {
        m_uploads.RebuildKeyCorr();
    } catch (...) {
        DbConnection::dropForCurrentThread(m_databaseFile);
        throw;
    }
    DbConnection::dropForCurrentThread(m_databaseFile);
}

void ServerStatusSources::Log(const QString &text, int level) { m_common.Log(text, level); }

} // namespace quellix
