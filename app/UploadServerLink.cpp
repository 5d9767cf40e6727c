#include "UploadServerLink.h"

#include "data_access/Tdm_DAO.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace quellix {

bool UploadServerLink::Upload(const QString &tag, int action, const QDomDocument &doc, int &uploadId, QString &error)
{
    return m_remote.TableRecordsUpload(tag, action, doc, uploadId, error);
}

void UploadServerLink::StoreGlobalKey(int tableId, int serverId, const QString &guid)
{
    // An upload run on the data access object's own thread (every item
    // uploaded at once, menu 714) writes its pair before it says it is
    // done; a queued write would wait for that thread's next turn of its
    // event loop, after the message, and be lost to a program closed then.
    if (QThread::currentThread() == m_daoThread.thread()) {
        m_dao.StoreGlobalKey(tableId, serverId, guid);
        return;
    }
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
