#include "UploadServerLink.h"

#include "data_access/Tdm_DAO.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QMetaObject>
#include <QObject>

namespace quellix {

bool UploadServerLink::Upload(const QString &tag, int action, const QDomDocument &doc, int &uploadId, QString &error)
{
    return m_remote.TableRecordsUpload(tag, action, doc, uploadId, error);
}

void UploadServerLink::StoreGlobalKey(int tableId, int serverId, const QString &guid)
{
    QMetaObject::invokeMethod(
        &m_daoThread, [d = &m_dao, tableId, serverId, guid] { d->StoreGlobalKey(tableId, serverId, guid); },
        Qt::QueuedConnection);
}

void UploadServerLink::KeyCheckData(int &count, int &checkWord)
{
    m_remote.GetSvrKeyCorrCheckData(count, checkWord);
}

void UploadServerLink::ReportKeyCheck(int count, int checkWord)
{
    m_remote.ReportLocalKeyCorrCheckData(count, checkWord);
}

QDomDocument UploadServerLink::KeySet()
{
    return m_remote.GetClientSvrDataCorrSet();
}

} // namespace quellix
