#pragma once

#include "ClientAccessIdentity.h"
#include "ICloudTransferWait.h"
#include "SoapClient.h"
#include "SoapProxy.h"

#include <QDateTime>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>
#include "core/tools/Hook.h"

namespace quellix {

class IProtectPasswordStore;
class IRunContext;

// The program's client of the makers' client-access service for the shop's
// account: the online protection password (check, change with the bound
// phone and mailbox, send to them) and the cloud backup (send a backup now
// or later with a background retry, list and fetch stored backups).
class Tdm_OnlineBuy
{
public:
    static constexpr qint64 MaxUploadBytes = 1073741824;   // 1 GiB, itself allowed
    static constexpr int RetryAttempts = 3;

    // The run context keeps the backup's run parameters, the log and the
    // business clock; start-up hands in the common services.
    Tdm_OnlineBuy(ClientAccessIdentity identity, IRunContext &run);
    // Ends the background retry and every transfer still running.
    ~Tdm_OnlineBuy();
    Tdm_OnlineBuy(const Tdm_OnlineBuy &) = delete;
    Tdm_OnlineBuy &operator=(const Tdm_OnlineBuy &) = delete;

    void SetProxy(const SoapProxy &proxy);
    SoapProxy Proxy() const;
    // Hosts besides the service's own that the storage addresses it
    // announces may name (the shop's allowed server hosts).
    void SetAllowedHosts(const QStringList &hosts);
    void SetWaitUi(ICloudTransferWait *wait) { m_wait = wait; }
    // Where the shop keeps its protection password, which proves to the
    // service that the backups and bound details asked for are the shop's
    // own; without one, the password last checked or set in this run.
    void SetProtectPasswordStore(IProtectPasswordStore *store);
    // The retry's pause before each attempt (60 s; tests shorten it).
    void SetRetryWaitMSec(int msec) { m_retryWaitMSec = msec; }

    // A client of the service at the configured address, with the proxy.
    SoapClient GetClientAccessIntf() const;

    // --- Protection password (GUI thread) ---------------------------------------
    // Called after a protection-information reply: the one screen that shows
    // the bound phone and mailbox refreshes them (it sets and clears it).
    Hook<void()> OnProtectInfo{"Tdm_OnlineBuy::OnProtectInfo", HookUse::Listener};
    // Refreshes the bound phone and mailbox; never raises.
    void GetOnlineProtectInfo();
    bool CheckOnlineProtectPassword(const QString &password);
    void UpdateOnlineProtectPassword(const QString &current, const QString &newPassword, const QString &mobilePhone,
                                     const QString &email);
    void SendProtectPwdToMobilePhone();
    void SendProtectPwdToEmail();
    QString BindMobilePhone() const { return m_bindMobilePhone; }
    QString BindEmail() const { return m_bindEmail; }

    // --- Cloud backup ---------------------------------------------------------------
    // Direct: on this thread, errors raised. Otherwise on a task behind the
    // wait dialog; later (not direct) only remembers the file for the retry.
    void UploadFileToCloud(const QString &filePath, bool checkClient, bool direct, bool later);
    void DownloadFileFromCloud(qint64 uploadId, const QString &targetPath);
    QDomDocument GetUploadedFileInfoSet();
    // The background retry itself (runs on the calling thread).
    void RetryAsyncUpload(std::stop_token stop = {});
    // Starts the retry on a task unless one runs.
    void StartRetryAsyncUpload();
    bool RetryRunning() const { return m_retryRunning; }
    // Blocks until every task ended (tests).
    void WaitForTasks();

private:
    QDomDocument callResult(const QString &operation, const QList<SoapArg> &args) const;
    QString scrambledWithToken(const QString &password) const;
    QString protectPassword() const;
    // Adds OperateToken and ProtectPassword to a request's parameters.
    void addOwnerProof(QString &args) const;
    void uploadFile(const QString &filePath, const QString &url, const QString &uploadId, std::stop_token stop,
                    int waitNo);
    void completeNotify(const QString &uploadId) const;
    void startTask(std::function<void(std::stop_token)> work);
    bool pause(std::stop_token stop, int msec);
    void log(const QString &text, int level) const;
    QStringList allowedHosts() const;
    QString runParam(const QString &name, const QString &defaultValue) const;
    void setRunParam(const QString &name, const QString &value) const;

    ClientAccessIdentity m_identity;
    IRunContext &m_run;
    mutable std::mutex m_mutex;
    SoapProxy m_proxy;
    QStringList m_allowedHosts;
    ICloudTransferWait *m_wait = nullptr;
    IProtectPasswordStore *m_protectStore = nullptr;
    QString m_knownPassword;
    QString m_bindMobilePhone;
    QString m_bindEmail;
    int m_retryWaitMSec = 60000;
    std::atomic<bool> m_retryRunning{false};
    std::condition_variable_any m_wake;
    std::list<std::jthread> m_tasks;
};

} // namespace quellix
