#pragma once

#include "data_access/IUploadServer.h"

class QObject;

namespace quellix {

class Tdm_DAO;
class Tdm_RemoteSvr;

// The record upload queue's chain server: rows and key-map figures go
// through the remote module; key-map pairs are written by the data access
// object on its own (GUI) thread, whose context object `daoThread` lives
// there: at once when recorded there, queued when the queue's worker
// records them from its thread.
class UploadServerLink : public IUploadServer
{
public:
    UploadServerLink(Tdm_RemoteSvr &remote, Tdm_DAO &dao, QObject &daoThread)
        : m_remote(remote), m_dao(dao), m_daoThread(daoThread)
    {
    }

    bool Upload(const QString &tag, int action, const QDomDocument &doc, int &uploadId, QString &error) override;
    void StoreGlobalKey(int tableId, int serverId, const QString &guid) override;
    void KeyCheckData(int &count, int &checkWord) override;
    void ReportKeyCheck(int count, int checkWord) override;
    QDomDocument KeySet() override;

private:
    Tdm_RemoteSvr &m_remote;
    Tdm_DAO &m_dao;
    QObject &m_daoThread;
};

} // namespace quellix
