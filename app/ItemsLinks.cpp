/*
 * Connects the item screens to the code rule, the upload queue, the chain server and the wait
 * dialog. Most calls pass straight through; the background work is the exception, running on a
 * detached thread that reports back through the dialog.
 */
#include "app/ItemsLinks.h"

#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"

#include <thread>

namespace quellix {

QString ItemCodeRule::MakeNewCode(const QString &maxCodeSql, const QString &kind)
{
    return m_sys.MakeNewCode(maxCodeSql, kind);
}

void ItemServerLink::QueueItem(int itemId) { m_queue.QueueItem(itemId); }

void ItemServerLink::UploadAllItems(bool asynchronous, bool skipStopped) { m_queue.UploadAllItems(asynchronous, skipStopped); }

void ItemServerLink::AddGlobalKeyCorr(int tableId, int globalKey, const QString &guid)
{
    m_queue.AddGlobalKeyCorr(tableId, globalKey, guid);
}

void ItemServerLink::RebuildKeyCorr() { m_queue.RebuildKeyCorr(); }

QString ItemServerLink::NewItemGlobalCode()
{
    QString code;
    m_remote.GetNewItemGlobalCode(code);
    return code;
}

QStringList ItemServerLink::CardTypeList() { return m_remote.GetCardTypeParamList(0); }

int DisposeWaitWork::RunWaiting(const QString &waitText, int delaySec, int minimumSec, const std::function<void()> &work,
                                QString &errorText)
{
    Tfm_DisposeWaitDlg *wait = &m_dialog;
    const int waitNo = wait->BeginWait();
    // Everything is captured by value, since the thread may still run after this call has
    // returned; whatever the work itself refers to must live as long. The wait number tells the
    // dialog which wait a Finish belongs to.
    std::thread([work, wait, waitNo, file = m_databaseFile] {
        try {
            work();
            wait->Finish(true, QString(), waitNo);
        } catch (const std::exception &e) {
            wait->Finish(false, QString::fromUtf8(e.what()), waitNo);
        }
        // Connections are kept per thread, so the worker has to drop its own here, after failed
        // work too.
        DbConnection::dropForCurrentThread(file);
    }).detach();
    return wait->ShowWait(waitText, errorText, delaySec, minimumSec, true);
}

void DisposeWaitWork::WaitProgress(int minimum, int maximum, int position)
{
    m_dialog.SetProgress(minimum, maximum, position);
}

} // namespace quellix
