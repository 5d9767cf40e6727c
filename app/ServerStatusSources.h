#pragma once

#include "remoteui/IServerStatusSources.h"

namespace quellix {

class Tdm_Common;
class Tdm_DAO;
class Tdm_UploadRecords;

// The server status screen's sources: the record upload queue (its length
// and the key-map rebuild on the rebuilding thread's own connection), the
// data access object's sync stamps and the common services' log.
class ServerStatusSources : public IServerStatusSources
{
public:
    ServerStatusSources(Tdm_UploadRecords &uploads, Tdm_DAO &dao, Tdm_Common &common, QString databaseFile)
        : m_uploads(uploads), m_dao(dao), m_common(common), m_databaseFile(std::move(databaseFile))
    {
    }

    int UploadWaitCount() override;
    QString SysInfo(const QString &name) override;
    void RebuildKeyCorr() override;
    void Log(const QString &text, int level) override;

private:
    Tdm_UploadRecords &m_uploads;
    Tdm_DAO &m_dao;
    Tdm_Common &m_common;
    QString m_databaseFile;
};

} // namespace quellix
