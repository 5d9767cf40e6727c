/*
 * Talks to the client-access web service on behalf of one serial number: protection-password calls
 * and the transfer of backups to and from cloud storage. For a transfer the service first gets
 * proof of ownership and answers with a storage address, which is checked before CloudTransfer
 * moves the file. The transfer runs on the caller's thread or as a task whose outcome comes back
 * through the wait dialog. A background retry keeps its file and attempt count in run parameters.
 * m_mutex guards the proxy, the hosts, the password source and the task list; it is not held
 * during service calls, since building a client takes it too.
 */
#include "Tdm_OnlineBuy.h"
#include "core/tools/FailureLog.h"

#include "CloudTransfer.h"
#include "RemoteSvrText.h"
#include "SoapTransport.h"
#include "core/data/Tvx_WebTools.h"
#include "core/common/IProtectPasswordStore.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/IRunContext.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QFileInfo>

namespace quellix {
namespace {

const int kCategory = 2;

// The program's own exceptions carry their text as a QString, which is taken directly; the text of
// any other exception is read as UTF-8.
QString causeOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

QList<SoapArg> identityArgs(const QString &serialNumber)
{
    return {SoapArg::text(QStringLiteral("sSerialNumber"), serialNumber),
            SoapArg::integer(QStringLiteral("nUKeyCategory"), kCategory)};
}

// Runs `call`; any failure is raised again as `prefix` + its own text.
template <class F>
auto withPrefix(const QString &prefix, F &&call)
{
    // The new exception is a plain Exception, so a caller sees only the text and can no longer
    // tell the original type.
    try {
        return call();
    } catch (const std::exception &e) {
        throw Exception(prefix + causeOf(e));
    }
}

// Holds the user in the wait dialog until the transfer reports; a failure or
// the user's stop is raised with its own text.
void waitForTransfer(ICloudTransferWait &wait, const QString &content, int delaySec, const QString &failedPrefix,
                     const QString &stoppedText)
{
    QString errorText;
    // ShowWait answers 1 for a finished transfer and 2 for a failed one, whose text it leaves in
    // errorText. Any other answer is taken as the user's stop.
    switch (wait.ShowWait(content, errorText, delaySec, 0, true)) {
    case 1:
        return;
    case 2:
        throw Exception(failedPrefix + errorText);
    default:
        throw Exception(stoppedText);
    }
}

} // namespace

Tdm_OnlineBuy::Tdm_OnlineBuy(ClientAccessIdentity identity, IRunContext &run)
    : m_identity(std::move(identity)), m_run(run)
{
}

Tdm_OnlineBuy::~Tdm_OnlineBuy()
{
    // The list is moved out under the lock and joined without it, because a running task takes
    // m_mutex in pause() and Proxy(); joining while holding it would deadlock. All tasks are asked
    // to stop before the first join, so they wind down side by side.
    std::list<std::jthread> tasks;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
    }
    for (std::jthread &t : tasks)
        t.request_stop();
    m_wake.notify_all();
    tasks.clear();   // joins
}

void Tdm_OnlineBuy::SetProxy(const SoapProxy &proxy)
{
    std::lock_guard lock(m_mutex);
    m_proxy = proxy;
}

QStringList Tdm_OnlineBuy::allowedHosts() const
{
    std::lock_guard lock(m_mutex);
    return m_allowedHosts;
}

void Tdm_OnlineBuy::SetAllowedHosts(const QStringList &hosts)
{
    std::lock_guard lock(m_mutex);
    m_allowedHosts = hosts;
}

SoapProxy Tdm_OnlineBuy::Proxy() const
{
    std::lock_guard lock(m_mutex);
    return m_proxy;
}

// Builds a new client for each call, so threads do not share one and a proxy set meanwhile counts
// from the next call on. An empty proxy address means no proxy even when use is set.
SoapClient Tdm_OnlineBuy::GetClientAccessIntf() const
{
    // There is no built-in host: an unset address is a failure, never a guess.
    if (m_identity.baseUrl.trimmed().isEmpty())
        throw Exception(QStringLiteral("在线服务地址未设置"));
    SoapClient client;
    client.setUrl(Tvx_WebTools::JoinUrl(m_identity.baseUrl.trimmed(), QStringLiteral("WebService_ClientAccess.asmx")));
    const SoapProxy proxy = Proxy();
    if (proxy.use && !proxy.address.trimmed().isEmpty())
        client.setProxy(proxy);
    return client;
}

// Fails in two ways: Invoke raises when the call itself does not get through, and a reply whose
// result check fails is raised here with the server's cause. A caller that gets a document back
// can read its attributes directly.
QDomDocument Tdm_OnlineBuy::callResult(const QString &operation, const QList<SoapArg> &args) const
{
    const QDomDocument doc = Tvx_XMLTools::ParseXml(GetClientAccessIntf().Invoke(operation, args));
    QString cause;
    if (!Tvx_XMLTools::CheckResult(doc, cause))
        throw Exception(remotesvr::RefusalText(cause));
    return doc;
}

QString Tdm_OnlineBuy::scrambledWithToken(const QString &password) const
{
    // Costs one extra service call, since a token is fetched for each password. The lower-cased
    // token is the scrambling key.
    const QString token = GetClientAccessIntf().Invoke(QStringLiteral("GetOperateToken")).toLower();
    return Tvx_StrTools::ScrambleToHex(password, token);
}

void Tdm_OnlineBuy::SetProtectPasswordStore(IProtectPasswordStore *store)
{
    std::lock_guard lock(m_mutex);
    m_protectStore = store;
}

// The store is asked while m_mutex is held. The mutex is not recursive, so a store must not call
// back into methods of this object that lock it.
QString Tdm_OnlineBuy::protectPassword() const
{
    std::lock_guard lock(m_mutex);
    return m_protectStore ? m_protectStore->GetOnlineProtectPwd() : m_knownPassword;
}

void Tdm_OnlineBuy::addOwnerProof(QString &args) const
{
    // The service gives the backups and the bound details only to the
    // serial's owner: its protection password, scrambled with a token used
    // once.
    const QString token = GetClientAccessIntf().Invoke(QStringLiteral("GetOperateToken"));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("OperateToken"), token);
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ProtectPassword"),
                                Tvx_StrTools::ScrambleToHex(protectPassword(), token.toLower()));
}

// --- Protection password -----------------------------------------------------------

void Tdm_OnlineBuy::GetOnlineProtectInfo()
{
    try {
        QString proof;
        addOwnerProof(proof);
        QList<SoapArg> args = identityArgs(m_identity.serialNumber);
        args << SoapArg::text(QStringLiteral("sArgs"), proof);
        const QDomDocument doc =
            Tvx_XMLTools::ParseXml(GetClientAccessIntf().Invoke(QStringLiteral("GetOnlineProtectInfo"), args));
        QString cause;
        // A refusal leaves the details shown so far and calls no listener. A good reply without
        // the details element, in contrast, clears both texts and does call it.
        if (!Tvx_XMLTools::CheckResult(doc, cause))
            return;
        const QDomElement details = doc.documentElement().firstChildElement(QStringLiteral("OnlineProtectDetails"));
        m_bindMobilePhone = details.isNull() ? QString() : details.attribute(QStringLiteral("BindMobilePhone"));
        m_bindEmail = details.isNull() ? QString() : details.attribute(QStringLiteral("BindEmail"));
        if (OnProtectInfo)
            OnProtectInfo();
    } catch (const std::exception &e) {
        // The screen only misses the bound details; the log keeps why.
        log(QStringLiteral("读取在线保护信息失败：") + causeOf(e), 1);
    }
}

// The result is true or an exception; a wrong password arrives as the service's refusal, not as
// false. The accepted password is remembered for addOwnerProof. The lock is taken only after
// callResult, which needs m_mutex itself to read the proxy.
bool Tdm_OnlineBuy::CheckOnlineProtectPassword(const QString &password)
{
    return withPrefix(QStringLiteral("检验在线保护密码失败："), [&] {
        QList<SoapArg> args = identityArgs(m_identity.serialNumber);
        args << SoapArg::text(QStringLiteral("sProtectPassword"), scrambledWithToken(password));
        callResult(QStringLiteral("CheckOnlineProtectPassword"), args);
        std::lock_guard lock(m_mutex);
        m_knownPassword = password;
        return true;
    });
}

void Tdm_OnlineBuy::UpdateOnlineProtectPassword(const QString &current, const QString &newPassword,
                                                const QString &mobilePhone, const QString &email)
{
    withPrefix(QStringLiteral("更新在线保护信息失败："), [&] {
        QList<SoapArg> args = identityArgs(m_identity.serialNumber);
        args << SoapArg::text(QStringLiteral("sOldPassword"), scrambledWithToken(current))
             << SoapArg::text(QStringLiteral("sNewPassword"), newPassword)
             << SoapArg::text(QStringLiteral("sMobilePhone"), mobilePhone) << SoapArg::text(QStringLiteral("sEmail"), email);
        callResult(QStringLiteral("UpdateOnlineProtectPassword"), args);
        // Reached only when the service accepted the change, so a failed update keeps the former
        // password for later ownership proofs.
        std::lock_guard lock(m_mutex);
        m_knownPassword = newPassword;
        return 0;
    });
}

void Tdm_OnlineBuy::SendProtectPwdToMobilePhone()
{
    withPrefix(QStringLiteral("发送在线保护密码到绑定手机失败："), [&] {
        return callResult(QStringLiteral("SendProtectPwdToMobilePhone"), identityArgs(m_identity.serialNumber));
    });
}

void Tdm_OnlineBuy::SendProtectPwdToEmail()
{
    withPrefix(QStringLiteral("发送在线保护密码到绑定邮箱失败："), [&] {
        return callResult(QStringLiteral("SendProtectPwdToEmail"), identityArgs(m_identity.serialNumber));
    });
}

// --- Cloud backup ------------------------------------------------------------------

void Tdm_OnlineBuy::UploadFileToCloud(const QString &filePath, bool checkClient, bool direct, bool later)
{
    QString request;
    Tvx_StrTools::SetParamValue(request, QStringLiteral("SourFile"), QFileInfo(filePath).fileName());
    Tvx_StrTools::SetParamValue(request, QStringLiteral("CheckClientVaild"), checkClient ? QStringLiteral("1") : QStringLiteral("0"));
    const qint64 size = QFileInfo(filePath).size();
    // The limit itself passes: 1073741824 bytes are accepted, 1073741825 are refused.
    if (size > MaxUploadBytes)
        throw Exception(QStringLiteral("上传的文件尺寸不能大于1G"));
    if (later && !direct) {
        // Path and count are stored before the task starts, as RetryAsyncUpload reads both from
        // the run parameters. Count 0 means no attempt has failed yet.
        setRunParam(QStringLiteral("BKUploadToCloud_AsynPath"), filePath);
        setRunParam(QStringLiteral("BKUploadToCloud_AsynCount"), QStringLiteral("0"));
        StartRetryAsyncUpload();
        return;
    }
    Tvx_StrTools::SetParamValue(request, QStringLiteral("FileSize"), QString::number(size));
    addOwnerProof(request);
    QList<SoapArg> args = identityArgs(m_identity.serialNumber);
    args << SoapArg::text(QStringLiteral("sArgs"), request);
    const QDomElement root = callResult(QStringLiteral("RequestUploadFileToBaiduCloudStorage"), args).documentElement();
    const QString url = root.attribute(QStringLiteral("URL"));
    const QString uploadId = root.attribute(QStringLiteral("UploadID"));
    if (direct || !m_wait) {
        uploadFile(filePath, url, uploadId, {}, 0);
        return;
    }
    const int waitNo = m_wait->BeginWait();
    // Everything is captured by value: after the user's stop waitForTransfer raises and this call
    // ends, while the task may still be running. The number from BeginWait goes along so that the
    // task's Finish names the wait it belongs to.
    startTask([this, filePath, url, uploadId, waitNo](std::stop_token stop) {
        uploadFile(filePath, url, uploadId, stop, waitNo);
    });
    waitForTransfer(*m_wait, QStringLiteral("正在上传文件到‘云端’"), 1, QStringLiteral("上传文件是出错："),
                    QStringLiteral("上传进程已被人工终止，上传的结果不确定"));
}

// waitNo 0: direct, errors are raised; otherwise the wait dialog hears the outcome.
void Tdm_OnlineBuy::uploadFile(const QString &filePath, const QString &url, const QString &uploadId,
                               std::stop_token stop, int waitNo)
{
    try {
        // The address check stands inside the try, so a refused address reaches the dialog like
        // any failed transfer instead of leaving the user waiting.
        const QUrl target = CloudTransfer::CheckUrl(url, m_identity.baseUrl, allowedHosts());
        ICloudTransferWait *wait = waitNo ? m_wait : nullptr;
        CloudTransfer::Put(target, filePath, Proxy(), [wait](qint64 done, qint64 total) {
            if (wait)
                wait->SetProgress(done, total);
        }, stop);
    } catch (const std::exception &e) {
        if (!waitNo)
            throw;
        m_wait->Finish(false, causeOf(e), waitNo);
        return;
    }
    // The dialog is told first; the file has arrived, and what follows is bookkeeping whose
    // failures only go to the log. Had they been raised, the retry would send the same backup
    // again.
    if (waitNo)
        m_wait->Finish(true, QString(), waitNo);
    // The reminder rule counts days from the last upload that arrived.
    try {
        setRunParam(QStringLiteral("BKUploadToCloudLastTime"), m_run.GetNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } catch (const std::exception &e) {
        log(QStringLiteral("记录上传云端时间失败：") + causeOf(e), 1);
    }
    completeNotify(uploadId);
}

void Tdm_OnlineBuy::completeNotify(const QString &uploadId) const
{
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("NotifyCate"), QStringLiteral("1"));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("UploadID"), uploadId);
    try {
        Tvx_StrTools::SetParamValue(args, QStringLiteral("SerialNumber"), m_identity.serialNumber);
        addOwnerProof(args);
        GetClientAccessIntf().Invoke(QStringLiteral("BaiduCloudStorageCompleteNotify"),
                                     {SoapArg::text(QStringLiteral("sArgs"), args)});
    } catch (const std::exception &e) {
        // Its answer is never read; a lost notice is only worth the log.
        log(QStringLiteral("上传云端完成通知失败：") + causeOf(e), 1);
    }
}

// Asks the service for the address and size of one stored backup, checks both, then fetches it to
// targetPath. Without a wait dialog the fetch runs on this thread.
void Tdm_OnlineBuy::DownloadFileFromCloud(qint64 uploadId, const QString &targetPath)
{
    QString request;
    Tvx_StrTools::SetParamValue(request, QStringLiteral("UploadID"), QString::number(uploadId));
    addOwnerProof(request);
    QList<SoapArg> args = identityArgs(m_identity.serialNumber);
    args << SoapArg::text(QStringLiteral("sArgs"), request);
    const QDomElement root = callResult(QStringLiteral("RequestDownloadFileFromBaiduCloudStorage"), args).documentElement();
    const QUrl url = CloudTransfer::CheckUrl(root.attribute(QStringLiteral("URL")), m_identity.baseUrl, allowedHosts());
    bool ok = false;
    const qint64 size = root.attribute(QStringLiteral("FileSize")).trimmed().toLongLong(&ok);
    // The announced size must be a whole number from 0 to MaxUploadBytes. An empty text, \"-1\" or
    // 1073741825 is refused before any file is fetched.
    if (!ok || size < 0 || size > MaxUploadBytes)
        throw Exception(QStringLiteral("服务端通知的文件尺寸有误：") + root.attribute(QStringLiteral("FileSize")));
    const SoapProxy proxy = Proxy();
    if (!m_wait) {
        CloudTransfer::Get(url, targetPath, size, proxy, {});
        return;
    }
    // The task gets copies of all it needs, proxy included, and does not touch this object.
    ICloudTransferWait *wait = m_wait;
    const int waitNo = wait->BeginWait();
    startTask([wait, waitNo, url, targetPath, size, proxy](std::stop_token stop) {
        try {
            CloudTransfer::Get(url, targetPath, size, proxy,
                               [wait](qint64 done, qint64 total) { wait->SetProgress(done, total); }, stop);
            wait->Finish(true, QString(), waitNo);
        } catch (const std::exception &e) {
            wait->Finish(false, causeOf(e), waitNo);
        }
    });
    waitForTransfer(*wait, QStringLiteral("正在从‘云端’下载文件"), 3, QStringLiteral("下载文件时出错："),
                    QStringLiteral("下载进程已被人工终止，下载的结果不确定"));
}

// Only a failed call or unreadable XML raises here. The result check is not made, so a refusal
// comes back inside the document and the caller has to look for it.
QDomDocument Tdm_OnlineBuy::GetUploadedFileInfoSet()
{
    try {
        QString request;
        addOwnerProof(request);
        QList<SoapArg> args = identityArgs(m_identity.serialNumber);
        args << SoapArg::text(QStringLiteral("sArgs"), request);
        return Tvx_XMLTools::ParseXml(
            GetClientAccessIntf().Invoke(QStringLiteral("BaiduCloudStorageGetClientUploadFileInfoSet"), args));
    } catch (const std::exception &e) {
        throw Exception(Format(QStringLiteral("从服务端取得上传文件信息出错：%s"), {causeOf(e)}));
    }
}

void Tdm_OnlineBuy::StartRetryAsyncUpload()
{
    // Tested and set as one step: a second request while one runs starts nothing.
    if (m_retryRunning.exchange(true))
        return;
    startTask([this](std::stop_token stop) {
        // The destructor resets the flag on each way out of the task. If it stayed set, no further
        // retry could start in this run.
        struct Clear
        {
            std::atomic<bool> &flag;
            ~Clear() { flag = false; }
        } clear{m_retryRunning};
        try {
            RetryAsyncUpload(stop);
        } catch (const std::exception &e) {
            log(QStringLiteral("异步上传备份到云端失败：") + causeOf(e), 1);
        }
    });
}

// Attempts the noted upload until one succeeds or the count reaches RetryAttempts. From count 0
// that is three attempts, each after a pause. The count is stored after each failure, so a later
// run goes on from there: a stored 2 leaves one attempt, a stored 3 none.
void Tdm_OnlineBuy::RetryAsyncUpload(std::stop_token stop)
{
    if (!pause(stop, m_retryWaitMSec))
        return;
    const QString path = runParam(QStringLiteral("BKUploadToCloud_AsynPath"), QString());
    if (path.isEmpty())
        return;
    bool ok = false;
    int count = runParam(QStringLiteral("BKUploadToCloud_AsynCount"), QStringLiteral("-1")).trimmed().toInt(&ok);
    // -1 marks that nothing is pending: it is the default when no count is stored and is written
    // after a successful upload.
    if (!ok || count < 0)
        return;
    while (count < RetryAttempts) {
        try {
            // Direct, because this already runs in the background and must neither open the dialog
            // nor queue itself again.
            UploadFileToCloud(path, true, true, false);
            setRunParam(QStringLiteral("BKUploadToCloud_AsynCount"), QStringLiteral("-1"));
            log(QStringLiteral("异步上传备份数据到云端，备份文件：") + path, 1);
            return;
        } catch (const std::exception &e) {
            log(QStringLiteral("异步上传备份到云端失败：") + causeOf(e), 1);
        }
        ++count;
        // Stored before the pause, so that a stop during the pause does not lose the failed
        // attempt.
        setRunParam(QStringLiteral("BKUploadToCloud_AsynCount"), QString::number(count));
        if (!pause(stop, m_retryWaitMSec))
            return;
    }
}

void Tdm_OnlineBuy::WaitForTasks()
{
    // Waits without asking anything to stop, so a pending retry runs its full course. Tasks
    // started after the swap are not waited for. The lock is released first because the tasks need
    // it.
    std::list<std::jthread> tasks;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
    }
    for (std::jthread &t : tasks)
        if (t.joinable())
            t.join();
}

void Tdm_OnlineBuy::startTask(std::function<void(std::stop_token)> work)
{
    std::lock_guard lock(m_mutex);
    m_tasks.emplace_back([work = std::move(work)](std::stop_token stop) {
        try {
            work(stop);
        } catch (...) {
            // The thread's edge: every task reports its own failures, so this
            // is only what it did not expect; nothing may end the thread badly.
            FailureLog::WriteCurrent(QStringLiteral("在线交易线程异常结束"));
        }
        // Stands after the catch so it also runs when the work failed, and on the task's own
        // thread because it acts for the calling thread.
        SoapTransport::releaseForCurrentThread();
    });
}

bool Tdm_OnlineBuy::pause(std::stop_token stop, int msec)
{
    // The predicate is constantly false, so a bare notify does not cut the pause short; only the
    // elapsed time or a stop request ends it. True means the caller may go on.
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, stop, std::chrono::milliseconds(msec), [] { return false; });
    return !stop.stop_requested();
}

void Tdm_OnlineBuy::log(const QString &text, int level) const
{
    m_run.Log(text, level);
}

QString Tdm_OnlineBuy::runParam(const QString &name, const QString &defaultValue) const
{
    return m_run.GetRunParam(name, defaultValue);
}

void Tdm_OnlineBuy::setRunParam(const QString &name, const QString &value) const
{
    m_run.SetRunParam(name, value);
}

} // namespace quellix
