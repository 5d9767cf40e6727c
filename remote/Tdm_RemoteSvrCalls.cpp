// The call engines of Tdm_RemoteSvr: synchronous, direct and queued calls,
// the one renewal of a lost log-in, and the failure texts callers see.
#include "Tdm_RemoteSvr.h"

#include "RemoteSvrText.h"

#include "SoapTransport.h"
#include "SoapTransportError.h"
#include "TRemoteSvrException.h"
#include "TServerRefusalException.h"

#include <QThread>

namespace quellix {
namespace {

using remotesvr::messageOf;
using remotesvr::TransportFailureText;

bool validServiceKind(int kind)
{
    return kind >= Tdm_RemoteSvr::ServiceBasic && kind <= Tdm_RemoteSvr::ServiceMemberCardType;
}

} // namespace

QString remotesvr::TransportFailureText(const SoapTransportError &error)
{
    const QString &reason = error.reason();
    if (reason == SoapTransport::timedOutText())
        return QStringLiteral("远程调用请求超时");
    if (error.status() != 0)
        return QStringLiteral("服务端拒绝了请求（HTTP %1），请稍后再试；一直如此请联系服务端管理员。").arg(error.status());
    if (reason == SoapTransport::cannotConnectText() || reason == SoapTransport::cannotResolveText())
        return QStringLiteral("无法连接服务端，请检查网络和服务端地址，稍后再试。");
    if (reason == SoapTransport::connectionAbortedText())
        return QStringLiteral("与服务端的连接意外中断，请稍后再试。");
    return QStringLiteral("服务端调用出错，请稍后再试。");
}

namespace {

// The chain server's cause codes, each with what changed and where the
// shop mends it.
struct RefusalWords
{
    const char *code;
    const char *words;
};
const RefusalWords kRefusalWords[] = {
    {"Err_Invalid_Password", "服务端不接受本店的网络账户或密码（服务端管理员可能已更改密码），"
                             "请在“单位信息”的“服务端账户...”中输入新的密码。"},
    {"Err_Invalid_Shop_Identity", "服务端不认识本店（店铺编号或网络账户不对），请在“单位信息”的“服务端账户...”中核对，"
                                  "或联系服务端管理员。"},
    {"Err_Other_Service_Shop", "本店已由另一台服务端服务，转往该服务端未成功，请稍后再试；一直如此请联系服务端管理员。"},
    // Many shops logging in from one address at once (a chain behind one
    // router) may take every log-in token the server keeps for an address.
    {"Err_No_Token", "服务端暂时不能受理本店的登录（同一网络地址同时登录的店铺过多），请稍后再试；"
                     "一直如此请联系服务端管理员。"},
    // The shop's check of its SMS log-in key in the account entry.
    {"Err_Invalid_Login_Key", "短信登录密钥不是服务端管理员生成的短信登录密钥，请按服务端管理员给出的原样输入，未保存。"},
    {"Err_No_Login_Key", "服务端还没有短信登录密钥，请联系服务端管理员生成后再输入，未保存。"},
    {"Err_Invalid_Token", "服务端的核对凭据已失效，请再试一次。"},
};

} // namespace

QString remotesvr::RefusalText(const QString &cause)
{
    for (const RefusalWords &w : kRefusalWords)
        if (cause == QLatin1String(w.code))
            return QString::fromUtf8(w.words);
    if (cause.startsWith(QLatin1String("Err_")))
        return QStringLiteral("服务端拒绝了请求，请稍后再试；一直如此请联系服务端管理员。");
    return cause;
}

QStringList remotesvr::RefusalCodes()
{
    QStringList codes;
    for (const RefusalWords &w : kRefusalWords)
        codes << QLatin1String(w.code);
    return codes;
}

QString remotesvr::LoginRefusalText(const QString &cause)
{
    if (cause.startsWith(QLatin1String("Err_")) && !RefusalCodes().contains(cause))
        return QStringLiteral("服务端拒绝登录，请稍后再试；一直如此请联系服务端管理员。");
    return RefusalText(cause);
}

QString Tdm_RemoteSvr::TransportCut(const QString &message)
{
    const qsizetype dash = message.indexOf(QLatin1Char('-'));
    return dash < 0 ? message : message.left(dash);
}

QString Tdm_RemoteSvr::ServerCut(const QString &message)
{
    static const QString arrow = QStringLiteral("--->");
    const qsizetype at = message.indexOf(arrow);
    // A fault that carries no text of the server's own is shown whole; an
    // empty message would leave the cashier with a blank box.
    return at < 0 ? message : message.mid(at + arrow.size());
}

void Tdm_RemoteSvr::SetCallTimeoutSec(int sec)
{
    m_callTimeoutMSec = (sec > 0 ? sec : 20) * 1000;
}

void Tdm_RemoteSvr::SetWaitUi(std::shared_ptr<IRemoteWaitUi> ui)
{
    QMutexLocker lock(&m_lock);
    m_waitUi = std::move(ui);
}

std::shared_ptr<IRemoteWaitUi> Tdm_RemoteSvr::WaitUi() const
{
    QMutexLocker lock(&m_lock);
    return m_waitUi;
}

SoapClientLease Tdm_RemoteSvr::Lease(int serverKind, int serviceKind)
{
    if (QThread::currentThread() == thread())
        return SoapClientLease(Client(serverKind, serviceKind));
    return SoapClientLease(NewClient(serverKind, serviceKind));
}

QVariant Tdm_RemoteSvr::RunWithRelogin(int serverKind, const std::function<QVariant()> &attempt)
{
    bool renewed = false;
    for (;;) {
        try {
            return attempt();
        } catch (const SoapTransportError &e) {
            LogError(QStringLiteral("Remote Function Call Error: ") + e.message());
            throw TRemoteSvrException(TransportFailureText(e));
        } catch (const std::exception &e) {
            const QString message = messageOf(e);
            // A server out of disk space stored nothing: a log-in again
            // would meet the same, and the caller must not take it for a
            // lost answer.
            if (TServerRefusalException::IsServerDiskFull(message)) {
                LogError(QStringLiteral("Remote Function Call Error: ") + message);
                throw TServerRefusalException(ServerCut(message));
            }
            if (renewed) {
                LogError(QStringLiteral("Remote Function Call Error: ") + message);
                throw TRemoteSvrException(ServerCut(message));
            }
            renewed = true;
            bool stillLoggedIn = false;
            try {
                stillLoggedIn = IsLogined(serverKind);
                if (!stillLoggedIn)
                    Login(serverKind);
            } catch (const std::exception &loginError) {
                if (TServerRefusalException::IsServerDiskFull(messageOf(loginError)))
                    throw TServerRefusalException(ServerCut(messageOf(loginError)));
                throw TRemoteSvrException(ServerCut(messageOf(loginError)));
            }
            if (stillLoggedIn)
                throw TRemoteSvrException(ServerCut(message));
            Log(QStringLiteral("Service Login Complete"));
        }
    }
}

QVariant Tdm_RemoteSvr::CallSync(const QVariantList &args, const RemoteServerInvoker &invoker)
{
    const int serverKind = ChooseServer();
    return RunWithRelogin(serverKind, [&] { return invoker(serverKind, args); });
}

QVariant Tdm_RemoteSvr::CallWithTimeout(const QVariantList &args, const RemoteClientInvoker &invoker,
                                        int serviceKind, int timeoutMSec, RemoteResultCallback callback)
{
    const int serverKind = ChooseServer();
    if (timeoutMSec <= 0) {
        if (!validServiceKind(serviceKind))
            throw Exception(QStringLiteral("服务端种类有误"));
        return RunWithRelogin(serverKind, [&] {
            SoapClientLease client = Lease(serverKind, serviceKind);
            return invoker(*client, args);
        });
    }

    auto record = std::make_shared<TAsynBlockCallRecord>();
    record->ServerKind = serverKind;
    record->ServiceKind = serviceKind;
    record->Args = args;
    record->ArgCount = int(args.size());
    record->Invoker = invoker;
    record->ResultCallback = std::move(callback);
    record->CallbackOnGuiThread = true;
    record->ThreadID = ++m_nextCallId;
    // The dialog serves only a caller on the GUI thread; elsewhere, or with
    // no dialog attached, the caller waits on the event.
    if (!record->ResultCallback && m_canSelfStopWait && QThread::currentThread() == thread())
        record->WaitUi = WaitUi();
    record->HasDoneEvent = !record->ResultCallback && !record->WaitUi;
    const int delaySec = m_callTimeoutMSec / 1000;

    if (record->WaitUi)
        record->WaitUi->BeginWait(record->ThreadID);
    m_callWorkers.start([this, record](std::stop_token stop) { RunQueuedCall(record, stop); });

    if (record->ResultCallback)
        return QVariant();
    if (record->WaitUi) {
        if (record->WaitUi->WaitForCall(record->ThreadID, delaySec))
            return record->outcome().result;
        return QVariant();
    }
    // As the direct engine: a call that got no usable answer raises the
    // remote failure, so a caller can tell "the outcome is unknown" from a
    // refusal the server answered.
    if (!record->waitDone(timeoutMSec))
        throw TRemoteSvrException(QStringLiteral("远程调用失败，可能是网络原因，稍后重试"));
    const auto outcome = record->outcome();
    if (!outcome.succeeded && TServerRefusalException::IsServerDiskFull(outcome.errorText))
        throw TServerRefusalException(ServerCut(outcome.errorText));
    if (!outcome.succeeded)
        throw TRemoteSvrException(outcome.errorText);
    return outcome.result;
}

void Tdm_RemoteSvr::RunQueuedCall(const std::shared_ptr<TAsynBlockCallRecord> &record, std::stop_token stop)
{
    const int serverKind = record->ServerKind;
    const int serviceKind = record->ServiceKind;
    if (serverKind != MainServer && serverKind != ReduServer) {
        record->finish(false, QStringLiteral("远程方法种类有误"), {});
    } else if (!validServiceKind(serviceKind)) {
        record->finish(false, QStringLiteral("远程服务端种类有误"), {});
    } else {
        std::unique_ptr<SoapClient> client = NewClient(serverKind, serviceKind, stop);
        bool renewed = false;
        for (;;) {
            try {
                const QVariant result = record->Invoker(*client, record->Args);
                record->finish(true, QString(), result);
                break;
            } catch (const SoapTransportError &e) {
                LogError(QStringLiteral("Remote Function Call Error: ") + e.message());
                record->finish(false, TransportFailureText(e), {});
                break;
            } catch (const std::exception &e) {
                const QString message = messageOf(e);
                if (renewed || TServerRefusalException::IsServerDiskFull(message)) {
                    record->finish(false, message, {});
                    break;
                }
                renewed = true;
                try {
                    std::unique_ptr<SoapClient> basic = NewClient(serverKind, ServiceBasic, stop);
                    if (IsLogined(serverKind, basic.get())) {
                        record->finish(false, ServerCut(message), {});
                        break;
                    }
                    Login(serverKind, basic.get());
                } catch (const std::exception &loginError) {
                    record->finish(false, messageOf(loginError), {});
                    break;
                }
                // The log-in may have moved the server; the repeat goes where it is now.
                client->setUrl(ServiceURL(serverKind, serviceKind));
            }
        }
    }
    // The worker keeps its network manager for the next call; it frees it
    // when it ends.
    DeliverQueuedCall(record);
}

void Tdm_RemoteSvr::DeliverQueuedCall(const std::shared_ptr<TAsynBlockCallRecord> &record)
{
    const auto outcome = record->outcome();
    if (record->ResultCallback) {
        // The record travels with its own delivery, so two workers ending
        // together each deliver their own outcome exactly once.
        QMetaObject::invokeMethod(
            this,
            [this, record] {
                const auto o = record->outcome();
                try {
                    record->ResultCallback(o.succeeded, o.errorText, o.result);
                } catch (const std::exception &e) {
                    LogError(QStringLiteral("Remote call result handler: ") + messageOf(e));
                }
            },
            Qt::QueuedConnection);
    } else if (record->WaitUi) {
        if (outcome.succeeded)
            record->WaitUi->CallSucceeded(record->ThreadID);
        else
            record->WaitUi->CallFailed(record->ThreadID, outcome.errorText);
    }
    record->signalDone();
}

} // namespace quellix
