#pragma once

#include "core/common/IBackgroundWork.h"
#include "items/IItemCodeRule.h"
#include "items/IItemServerLink.h"

#include <memory>

namespace quellix {

class TDMSys;
class Tdm_RemoteSvr;
class Tdm_UploadRecords;
class Tfm_DisposeWaitDlg;

// The item codes numbered by the system module's code rule.
class ItemCodeRule : public IItemCodeRule
{
public:
    explicit ItemCodeRule(TDMSys &sys) : m_sys(sys) {}
    QString MakeNewCode(const QString &maxCodeSql, const QString &kind) override;

private:
    TDMSys &m_sys;
};

// The item screens' part in the upload queue and the chain server.
class ItemServerLink : public IItemServerLink
{
public:
    ItemServerLink(Tdm_UploadRecords &queue, Tdm_RemoteSvr &remote) : m_queue(queue), m_remote(remote) {}

    void QueueItem(int itemId) override;
    void UploadAllItems(bool asynchronous, bool skipStopped) override;
    void AddGlobalKeyCorr(int tableId, int globalKey, const QString &guid) override;
    void RebuildKeyCorr() override;
    QString NewItemGlobalCode() override;
    QStringList CardTypeList() override;

private:
    Tdm_UploadRecords &m_queue;
    Tdm_RemoteSvr &m_remote;
};

// Work on a thread of its own behind the processing wait dialog. The worker
// reports only through the dialog, which outlives it: a wait the user ended
// lets it finish on its own, and its database connection goes with it.
class DisposeWaitWork : public IBackgroundWork
{
public:
    DisposeWaitWork(Tfm_DisposeWaitDlg &dialog, QString databaseFile)
        : m_dialog(dialog), m_databaseFile(std::move(databaseFile))
    {
    }

    int RunWaiting(const QString &waitText, int delaySec, int minimumSec, const std::function<void()> &work,
                   QString &errorText) override;
    void WaitProgress(int minimum, int maximum, int position) override;

private:
    Tfm_DisposeWaitDlg &m_dialog;
    QString m_databaseFile;
};

} // namespace quellix
