/*
 * Watches whether the shop's main and redundant servers can be reached and hands out SOAP clients
 * aimed at them. Start stores the addresses and launches one heartbeat thread per server; a beat
 * times one call, reads the reply's flags and updates the state from which ChooseServerFor picks a
 * server. Beats may also switch to a second address or fetch new ones, which are checked by host
 * and then announced by signal. m_lock guards addresses, account, proxy and timing samples, and is
 * released before signals and network calls. The destructor ends all threads and logs out within a
 * time limit.
 */
#include "Tdm_RemoteSvr.h"

#include "core/common/AnnouncedHosts.h"

#include "RemoteSvrText.h"

#include "core/tools/EConvertError.h"
#include "core/tools/FailureLog.h"
#include "ServerCookieStore.h"
#include "SoapTransport.h"
#include "SoapTransportError.h"
#include "core/tools/TDateTime.h"
#include "TRemoteSvrException.h"
#include "core/tools/Tvx_StrTools.h"

#include <QElapsedTimer>
#include <QHostAddress>

#include <algorithm>
#include <QRegularExpression>
#include <QUrl>

#include <chrono>

namespace quellix {
namespace {

using remotesvr::messageOf;
using remotesvr::kBasicPath;

// Raises on an unknown kind, which Client relies on to keep its array index in range.
QString servicePath(int serviceKind)
{
    switch (serviceKind) {
    case Tdm_RemoteSvr::ServiceBasic: return QStringLiteral("/WSBasic.asmx");
    case Tdm_RemoteSvr::ServiceMember: return QStringLiteral("/WSMember.asmx");
    case Tdm_RemoteSvr::ServiceMemberCard: return QStringLiteral("/WSMemberCard.asmx");
    case Tdm_RemoteSvr::ServiceMemberCardType: return QStringLiteral("/WSMemberCardType.asmx");
    default: throw Exception(QStringLiteral("服务端种类有误"));
    }
}

// The main server's current URL from the fields (callers hold the lock).
QString mainUrlOf(const QString &url1, const QString &url2, int index, const QString &serviceBase)
{
    // The directory address serves as the main server only while no first address is known and the
    // index is 0. With both addresses set, index 0 gives url1 and index 1 gives url2; with url2
    // empty, index 1 still gives a set url1.
    if (!url1.isEmpty() || index == 1)
        return (index == 1 && !url2.isEmpty()) ? url2 : url1;
    return serviceBase;
}

// Unlike the main server there is no fallback to the directory: with no addresses the result is
// empty, and ReduBeat then treats the server as out of reach.
QString reduUrlOf(const QString &url1, const QString &url2, int index)
{
    return (index == 1 && !url2.isEmpty()) ? url2 : url1;
}

bool containsAny(const QString &text, std::initializer_list<const char16_t *> needles)
{
    for (const char16_t *n : needles)
        if (text.contains(QStringView(n)))
            return true;
    return false;
}

} // namespace

Tdm_RemoteSvr::Tdm_RemoteSvr(QObject *parent)
    : QObject(parent),
      m_mainCookies(std::make_shared<ServerCookieStore>()),
      m_reduCookies(std::make_shared<ServerCookieStore>())
{
    LocalClock = [] { return QDateTime::currentDateTime(); };
    // Single-shot with a short delay: starting a timer that is still pending restarts it, so
    // changes arriving close together give one signal.
    for (QTimer *t : {&Timer_ShopSvrUrlChanged, &Timer_ReduSvrUrlChanged}) {
        t->setSingleShot(true);
        t->setInterval(10);
    }
    connect(&Timer_ShopSvrUrlChanged, &QTimer::timeout, this, &Tdm_RemoteSvr::Timer_ShopSvrUrlChangedTimer);
    connect(&Timer_ReduSvrUrlChanged, &QTimer::timeout, this, &Tdm_RemoteSvr::Timer_ReduSvrUrlChangedTimer);
}

Tdm_RemoteSvr::~Tdm_RemoteSvr()
{
    // The order matters from here on: the call workers end first, then the timers, then the
    // heartbeats and the log-out, since all of them use this object's members.
    m_running = false;
    // Queued calls still running are aborted and their workers joined; their
    // outcomes go nowhere.
    m_callWorkers.stopAll();
    m_callWorkers.joinAll();
    Timer_ShopSvrUrlChanged.stop();
    Timer_ReduSvrUrlChanged.stop();

    // The log-out gets its own thread and at most the shutdown bound; the
    // heartbeats are woken and their requests in flight aborted, so every
    // thread has ended before any member goes away.
    std::stop_source logoutStop;
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool logoutDone = false;
    std::thread logoutThread;
    if (m_started) {
        // The thread captures the locals above by reference, so it must be joined before this
        // destructor returns. It runs beside the stopping heartbeats, so the two waits overlap
        // instead of adding up.
        logoutThread = std::thread([&, token = logoutStop.get_token()] {
            try {
                Logout(token);
            } catch (...) {
                // Nothing may leave this thread; the failure is logged.
                LogError(QStringLiteral("ShopLogout: ") + FailureLog::CurrentText());
            }
            SoapTransport::releaseForCurrentThread();
            {
                std::lock_guard lock(doneMutex);
                logoutDone = true;
            }
            doneCv.notify_all();
        });
    }

    m_mainHeartbeat.request_stop();
    m_reduHeartbeat.request_stop();
    m_sleepWake.notify_all();
    if (m_mainHeartbeat.joinable())
        m_mainHeartbeat.join();
    if (m_reduHeartbeat.joinable())
        m_reduHeartbeat.join();

    if (logoutThread.joinable()) {
        {
            std::unique_lock lock(doneMutex);
            // Waits for the log-out up to m_shutdownWaitMSec. The stop request after it aborts a
            // call still in flight and changes nothing when the log-out is already done, so the
            // join is short either way.
            doneCv.wait_for(lock, std::chrono::milliseconds(m_shutdownWaitMSec), [&] { return logoutDone; });
        }
        logoutStop.request_stop();
        logoutThread.join();
    }
}

void Tdm_RemoteSvr::Start(const QString &shopId, int heartbeatSec, int reachLimitSec, const QString &serviceBaseUrl,
                          const QString &mainUrl1, const QString &mainUrl2, const QString &reduUrl1,
                          const QString &reduUrl2, int buildNumber)
{
    // While this is false, setters called meanwhile store their values without signals. It turns
    // true only after both threads have been created, and the destructor logs out only if it is
    // set.
    m_started = false;
    {
        QMutexLocker lock(&m_lock);
        m_shopId = shopId;
        m_serviceBaseUrl = serviceBaseUrl;
        m_mainUrl1 = mainUrl1;
        m_mainUrl2 = mainUrl2;
        m_reduUrl1 = reduUrl1;
        m_reduUrl2 = reduUrl2;
        // Works out the hosts that later announced addresses are compared with. SetAnnouncedUrls
        // does not touch this set, so it has to run before Start for its addresses to count here.
        m_configuredHosts =
            AnnouncedHosts::ConfiguredHosts(serviceBaseUrl, {mainUrl1, mainUrl2, reduUrl1, reduUrl2}, m_announcedUrls);
    }
    m_heartbeatIntervalMSec = heartbeatSec * 1000;
    m_reachLimitMSec = reachLimitSec * 1000;
    m_clientBuildNumber = buildNumber;
    ApplyProxySettings();

    // The threads start one pause apart so their first requests do not leave
    // together; each waits out its own share of the stagger, so the start-up
    // on the GUI thread never sleeps. The basic-information and notification
    // threads join these when their module is built.
    const int pause = std::max(0, m_threadStartPauseMSec);
    // The main thread starts beating at once, the redundant one after the pause. Both need the
    // addresses, interval and limit set above, as their first beat may begin immediately.
    m_mainHeartbeat = std::jthread([this](std::stop_token stop) { HeartbeatLoop(stop, MainServer, 0); });
    m_reduHeartbeat = std::jthread([this, pause](std::stop_token stop) { HeartbeatLoop(stop, ReduServer, pause); });
    m_started = true;
}

void Tdm_RemoteSvr::SetWebAccount(const QString &userName, const QString &password)
{
    QMutexLocker lock(&m_lock);
    m_webUserName = userName;
    m_webPassword = password;
}

QString Tdm_RemoteSvr::WebUserName() const
{
    QMutexLocker lock(&m_lock);
    return m_webUserName;
}

void Tdm_RemoteSvr::SetSoapNameSpace(const QString &nameSpace)
{
    QMutexLocker lock(&m_lock);
    m_nameSpace = nameSpace;
}

QString Tdm_RemoteSvr::SoapNameSpace() const
{
    QMutexLocker lock(&m_lock);
    return m_nameSpace;
}

void Tdm_RemoteSvr::SetHeartbeatIntervalMSec(int msec)
{
    // Waking the sleepers makes SleepHeartbeatInterval work out its deadline again with the new
    // interval instead of finishing the old one.
    m_heartbeatIntervalMSec = msec;
    m_sleepWake.notify_all();
}

QString Tdm_RemoteSvr::ShopID() const
{
    QMutexLocker lock(&m_lock);
    return m_shopId;
}

std::array<int, 3> Tdm_RemoteSvr::MainRoundTrips() const
{
    QMutexLocker lock(&m_lock);
    return m_mainRoundTrips;
}

std::array<int, 3> Tdm_RemoteSvr::ReduRoundTrips() const
{
    QMutexLocker lock(&m_lock);
    return m_reduRoundTrips;
}

QString Tdm_RemoteSvr::ServiceBaseURL() const { QMutexLocker lock(&m_lock); return m_serviceBaseUrl; }
QString Tdm_RemoteSvr::MainURL1() const { QMutexLocker lock(&m_lock); return m_mainUrl1; }
QString Tdm_RemoteSvr::MainURL2() const { QMutexLocker lock(&m_lock); return m_mainUrl2; }
QString Tdm_RemoteSvr::ReduURL1() const { QMutexLocker lock(&m_lock); return m_reduUrl1; }
QString Tdm_RemoteSvr::ReduURL2() const { QMutexLocker lock(&m_lock); return m_reduUrl2; }
QString Tdm_RemoteSvr::MainLoginCookie() const { QMutexLocker lock(&m_lock); return m_mainLoginCookie; }
QString Tdm_RemoteSvr::ReduLoginCookie() const { QMutexLocker lock(&m_lock); return m_reduLoginCookie; }

void Tdm_RemoteSvr::SetMainLoginCookie(const QString &cookie)
{
    QMutexLocker lock(&m_lock);
    m_mainLoginCookie = cookie;
}

void Tdm_RemoteSvr::SetReduLoginCookie(const QString &cookie)
{
    QMutexLocker lock(&m_lock);
    m_reduLoginCookie = cookie;
}

// One store per server, shared by the clients built for it, so the session cookies of one call
// also go out with the heartbeats and the log-out.
std::shared_ptr<ServerCookieStore> Tdm_RemoteSvr::CookieStore(int serverKind) const
{
    if (serverKind == MainServer)
        return m_mainCookies;
    if (serverKind == ReduServer)
        return m_reduCookies;
    throw Exception(QStringLiteral("服务端种类有误"));
}

void Tdm_RemoteSvr::SetLocalReduCall(std::shared_ptr<ILocalReduCall> mirror)
{
    QMutexLocker lock(&m_lock);
    m_localReduCall = std::move(mirror);
}

void Tdm_RemoteSvr::SetHeartbeatReader(std::shared_ptr<IHeartbeatReader> reader)
{
    QMutexLocker lock(&m_lock);
    m_heartbeatReader = std::move(reader);
}

std::shared_ptr<IHeartbeatReader> Tdm_RemoteSvr::HeartbeatReader() const
{
    // The pointer is copied under the lock, so a beat still using a reader keeps it alive when
    // SetHeartbeatReader replaces it.
    QMutexLocker lock(&m_lock);
    return m_heartbeatReader;
}

std::shared_ptr<ILocalReduCall> Tdm_RemoteSvr::LocalReduCall() const
{
    QMutexLocker lock(&m_lock);
    return m_localReduCall;
}

// ---- enable flags and proxy ----------------------------------------------

void Tdm_RemoteSvr::FireRemoteParamChanged()
{
    // Values set during start-up, before Start has finished, reach no listener.
    if (m_started)
        emit RemoteParamChanged();
}

void Tdm_RemoteSvr::SetMainSvrEnabled(bool value)
{
    // The exchange returns the former value in one step, so setting the same value twice gives one
    // signal at most.
    if (m_mainSvrEnabled.exchange(value) != value)
        FireRemoteParamChanged();
}

void Tdm_RemoteSvr::SetReduSvrEnabled(bool value)
{
    if (m_reduSvrEnabled.exchange(value) != value)
        FireRemoteParamChanged();
}

// One proxy field changed: only a real change re-applies the proxy and tells
// the listeners, and only once the module has started.
template <class T>
void Tdm_RemoteSvr::ChangeProxyField(T SoapProxy::*field, const T &value)
{
    {
        // The lock ends with this block on purpose: ApplyProxySettings takes m_lock again through
        // CurrentProxy, and a listener may call the getters.
        QMutexLocker lock(&m_lock);
        if (m_proxy.*field == value)
            return;
        m_proxy.*field = value;
    }
    if (m_started) {
        ApplyProxySettings();
        FireRemoteParamChanged();
    }
}

void Tdm_RemoteSvr::SetUseProxy(bool value)
{
    ChangeProxyField(&SoapProxy::use, value);
}

void Tdm_RemoteSvr::SetProxy(const QString &address)
{
    // Normalised before the comparison: \" HOST:8080 \" after \"host:8080\" is no change and
    // causes no signal.
    ChangeProxyField(&SoapProxy::address, address.trimmed().toLower());
}

void Tdm_RemoteSvr::SetProxyUserName(const QString &name)
{
    ChangeProxyField(&SoapProxy::userName, name.trimmed().toUpper());
}

void Tdm_RemoteSvr::SetProxyPassword(const QString &password)
{
    ChangeProxyField(&SoapProxy::password, password);
}

bool Tdm_RemoteSvr::UseProxy() const { QMutexLocker lock(&m_lock); return m_proxy.use; }
QString Tdm_RemoteSvr::ProxyAddress() const { QMutexLocker lock(&m_lock); return m_proxy.address; }
QString Tdm_RemoteSvr::ProxyUserName() const { QMutexLocker lock(&m_lock); return m_proxy.userName; }
QString Tdm_RemoteSvr::ProxyPassword() const { QMutexLocker lock(&m_lock); return m_proxy.password; }

SoapProxy Tdm_RemoteSvr::CurrentProxy() const
{
    QMutexLocker lock(&m_lock);
    // A proxy switched off is returned as an empty one; the address and account stay stored for
    // when it is switched on again.
    return m_proxy.use ? m_proxy : SoapProxy{};
}

// Hands the proxy to the cached clients directly. Neither this method nor Client locks m_clients,
// so both have to be called on the same thread. The heartbeat threads own their clients and are
// only told through the counter.
void Tdm_RemoteSvr::ApplyProxySettings()
{
    const SoapProxy proxy = CurrentProxy();
    for (auto &row : m_clients)
        for (auto &client : row)
            if (client)
                client->setProxy(proxy);
    // The heartbeat threads apply it to their own clients before their next beat.
    ++m_proxyGeneration;
}

void Tdm_RemoteSvr::SetHttpTimeouts(SoapTimeouts &timeouts) const
{
    // Zero or a negative setting leaves the client's own timeout in place. The connect setting
    // also limits sending.
    const int connect = m_connectTimeoutMSec;
    const int receive = m_receiveTimeoutMSec;
    if (connect > 0) {
        timeouts.connectMSec = connect;
        timeouts.sendMSec = connect;
    }
    if (receive > 0)
        timeouts.receiveMSec = receive;
}

// ---- URLs ------------------------------------------------------------------

QString Tdm_RemoteSvr::GetMainServiceURL() const
{
    QMutexLocker lock(&m_lock);
    return mainUrlOf(m_mainUrl1, m_mainUrl2, m_mainUrlIndex, m_serviceBaseUrl);
}

QString Tdm_RemoteSvr::GetReduServiceURL() const
{
    QMutexLocker lock(&m_lock);
    return reduUrlOf(m_reduUrl1, m_reduUrl2, m_reduUrlIndex);
}

QString Tdm_RemoteSvr::JoinUrl(const QString &base, const QString &path)
{
    // Leaves exactly one slash between the parts, whatever they bring along: \"base//\" and
    // \"/WSBasic.asmx\" give \"base/WSBasic.asmx\".
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    QString p = path;
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    return b + QLatin1Char('/') + p;
}

QString Tdm_RemoteSvr::ServiceURL(int serverKind, int serviceKind) const
{
    const QString path = servicePath(serviceKind);
    if (serverKind == MainServer)
        return JoinUrl(GetMainServiceURL(), path);
    if (serverKind == ReduServer)
        return JoinUrl(GetReduServiceURL(), path);
    throw Exception(QStringLiteral("服务端种类有误"));
}

void Tdm_RemoteSvr::SwitchMainServiceURL()
{
    // Toggles between the two addresses: index 1 goes back to 0, index 0 goes to 1 only if a
    // second address exists. The compare-and-exchange gives up if the index changed since it was
    // read, so a switch made elsewhere is not undone.
    int index = m_mainUrlIndex;
    int next = index;
    if (index == 1)
        next = 0;
    else if (!MainURL2().isEmpty())
        next = 1;
    if (next != index && m_mainUrlIndex.compare_exchange_strong(index, next))
        Log(QStringLiteral("变更店铺WSURL序数为：") + QString::number(next));
}

void Tdm_RemoteSvr::SwitchReduServiceURL()
{
    int index = m_reduUrlIndex;
    int next = index;
    if (index == 1)
        next = 0;
    else if (!ReduURL2().isEmpty())
        next = 1;
    if (next != index && m_reduUrlIndex.compare_exchange_strong(index, next))
        Log(QStringLiteral("变更冗余WSURL序数为：") + QString::number(next));
}

std::optional<QString> Tdm_RemoteSvr::NormaliseAnnouncedUrl(const QString &url, bool addScheme)
{
    QString u = addScheme ? url.trimmed() : url;
    if (u.isEmpty())
        return QString();
    // The pattern asks for \"://\" and not just a colon, so \"host:8080/ws\" counts as having no
    // scheme and its host is not mistaken for one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (addScheme && !scheme.match(u).hasMatch())
        u.prepend(QStringLiteral("http://"));
    const QUrl parsed(u, QUrl::StrictMode);
    const QString s = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (s != QLatin1String("http") && s != QLatin1String("https"))
        || u != u.trimmed())
        return std::nullopt;
    return u;
}

// Entries that are empty or do not parse are dropped without a message. The list is replaced as a
// whole, not added to.
void Tdm_RemoteSvr::SetAnnouncedUrls(const QStringList &urls)
{
    QMutexLocker lock(&m_lock);
    m_announcedUrls.clear();
    for (const QString &url : urls)
        if (const auto u = NormaliseAnnouncedUrl(url, true); u && !u->isEmpty())
            m_announcedUrls << u->toLower();
}

void Tdm_RemoteSvr::SetAllowedSvrHosts(const QStringList &hosts)
{
    QMutexLocker lock(&m_lock);
    m_allowedHosts.clear();
    // Lower case, because CheckAnnouncedUrl lower-cases the host it compares with this list.
    for (const QString &h : hosts)
        if (!h.trimmed().isEmpty())
            m_allowedHosts << h.trimmed().toLower();
}

std::optional<QString> Tdm_RemoteSvr::CheckAnnouncedUrl(const QString &url, bool addScheme) const
{
    const std::optional<QString> u = NormaliseAnnouncedUrl(url, addScheme);
    // Refused and empty results pass straight through, so a caller can still tell \"none named\"
    // from \"not accepted\". Only a real address has its host compared.
    if (!u || u->isEmpty())
        return u;
    const QString host = QUrl(*u).host().toLower();
    QMutexLocker lock(&m_lock);
    if (AnnouncedHosts::Taken(host, m_configuredHosts, m_allowedHosts))
        return u;
    return std::nullopt;
}

// ---- server choice ---------------------------------------------------------

Tdm_RemoteSvr::ChoiceState Tdm_RemoteSvr::CurrentChoiceState() const
{
    // Copies what the choice depends on, so that ChooseServerFor works on fixed values. The flags
    // are read one after another outside the lock, so a beat ending meanwhile may show in some of
    // them and not in others.
    ChoiceState s;
    s.mainCanAccess = m_mainSvrCanAccess;
    s.mainEnabled = m_mainSvrEnabled;
    s.reduCanAccess = m_reduSvrCanAccess;
    s.reduEnabled = m_reduSvrEnabled;
    s.reduIsAdapter = m_reduSvrIsAdapter;
    s.speedSwitchOn = m_speedSwitchOn;
    s.speedFactor = m_speedFactor;
    QMutexLocker lock(&m_lock);
    s.mainHeartbeatCount = m_mainHeartbeatCount;
    s.reduHeartbeatCount = m_reduHeartbeatCount;
    s.mainRoundTrips = m_mainRoundTrips;
    s.reduRoundTrips = m_reduRoundTrips;
    return s;
}

// The main server is the normal choice. The redundant one takes over when the main one is out of
// reach or disabled, or when the redundant one is an adapter. In the adapter case a reachable main
// server is no substitute: if the adapter cannot be used, the call raises.
int Tdm_RemoteSvr::ChooseServerFor(const ChoiceState &s)
{
    int kind = 0;
    if (s.mainCanAccess && s.mainEnabled && !s.reduIsAdapter)
        kind = MainServer;
    else if (s.reduCanAccess && s.reduEnabled)
        return ReduServer;
    else
        throw TRemoteSvrException(QStringLiteral("当前主服务器无法访问，请稍后再试"));

    // Needs more than three answered beats from each server. By the fourth, RecordRoundTrip has
    // pushed the very first sample out, so it no longer influences the choice.
    if (s.reduCanAccess && s.reduEnabled && s.speedSwitchOn && s.mainHeartbeatCount > 3 && s.reduHeartbeatCount > 3) {
        bool clearlyFaster = true;
        // All three pairs must pass. With factor 3 and main times 300, 320, 310, redundant times
        // 90, 100, 95 give 270, 300, 285 and win. A redundant 100 against 300 gives 300, which is
        // not less, and the main server stays. The products are 64-bit so that a large factor
        // cannot overflow.
        for (int i = 0; i < 3; ++i)
            if (!(qint64(s.reduRoundTrips[i]) * s.speedFactor < qint64(s.mainRoundTrips[i])))
                clearlyFaster = false;
        if (clearlyFaster)
            return ReduServer;
    }
    return kind;
}

int Tdm_RemoteSvr::ChooseServer() const
{
    return ChooseServerFor(CurrentChoiceState());
}

bool Tdm_RemoteSvr::CanRemoteCall() const
{
    // The enable flags play no part here, unlike in ChooseServerFor. A reachable redundant server
    // counts only if it is an adapter or its last heartbeat reply allowed remote calls.
    return m_mainSvrCanAccess || (m_reduSvrCanAccess && (m_reduSvrIsAdapter || m_reduCanRemoteCall));
}

void Tdm_RemoteSvr::RecordRoundTrip(std::array<int, 3> &samples, int beatNumber, int roundTripMSec)
{
    // Keeps the last three times, oldest first. Beats of 10, 20, 30 fill the slots in turn; a
    // fourth of 40 shifts them to 20, 30, 40. Beat numbers start at 1, and lower ones are ignored.
    if (beatNumber >= 1 && beatNumber <= 3) {
        samples[beatNumber - 1] = roundTripMSec;
    } else if (beatNumber >= 4) {
        samples[0] = samples[1];
        samples[1] = samples[2];
        samples[2] = roundTripMSec;
    }
}

// ---- clients -----------------------------------------------------------------

void Tdm_RemoteSvr::SetupClient(SoapClient &client, int serverKind) const
{
    client.setNameSpace(SoapNameSpace());
    client.setProxy(CurrentProxy());
    // The timeouts are read anew before each request, so a changed setting applies without
    // rebuilding the client. The handler holds this object's address, so the client must not be
    // used after it is gone.
    client.setBeforeRequest([this](SoapTimeouts &t) { SetHttpTimeouts(t); });
    client.setCookieStore(CookieStore(serverKind));
}

SoapClient &Tdm_RemoteSvr::Client(int serverKind, int serviceKind)
{
    // Comes first because it raises on an unknown server or service kind; the array index below
    // depends on both being valid.
    const QString url = ServiceURL(serverKind, serviceKind);
    auto &slot = m_clients[serverKind - 1][serviceKind - 1];
    if (!slot) {
        slot = std::make_unique<SoapClient>();
        SetupClient(*slot, serverKind);
    }
    // Set on each call, not just at creation, since the namespace may change and a heartbeat may
    // have switched the address since the last use. The returned reference stays owned by this
    // object.
    slot->setNameSpace(SoapNameSpace());
    slot->setUrl(url);
    return *slot;
}

// For use away from the thread of the cached clients: the caller owns the client, and the stop
// token lets a request in flight be aborted.
std::unique_ptr<SoapClient> Tdm_RemoteSvr::NewClient(int serverKind, int serviceKind, std::stop_token stop) const
{
    auto client = std::make_unique<SoapClient>();
    SetupClient(*client, serverKind);
    client->setUrl(ServiceURL(serverKind, serviceKind));
    client->setStopToken(std::move(stop));
    return client;
}

void Tdm_RemoteSvr::Log(const QString &text) const
{
    // May be called from the heartbeat and log-out threads, so the signal can come from any of
    // them. Do not log while holding m_lock: a directly connected listener that calls a getter
    // would block on it.
    emit const_cast<Tdm_RemoteSvr *>(this)->LogWritten(text);
}

void Tdm_RemoteSvr::LogError(const QString &text) const
{
    Log(QStringLiteral("Error: ") + text);
}

// ---- heartbeats --------------------------------------------------------------

QString Tdm_RemoteSvr::MainHeartbeatArgs() const
{
    QString p;
    Tvx_StrTools::SetParamValue(p, QStringLiteral("ClientCategory"), QStringLiteral("Client"));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("ShopID"), ShopID());
    Tvx_StrTools::SetParamValue(p, QStringLiteral("StationID"), QString::number(m_stationId));
    // Flags go out as \"-1\" for true and \"0\" for false. The values describe the state before
    // this beat, as the result of the beat is not known yet.
    Tvx_StrTools::SetParamValue(p, QStringLiteral("CanAccessMainSvr"), m_mainSvrCanAccess ? QStringLiteral("-1") : QStringLiteral("0"));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("CanAccessReduSvr"), m_reduSvrCanAccess ? QStringLiteral("-1") : QStringLiteral("0"));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("LastMainSvrHearbeatMSec"), QString::number(m_lastMainHeartbeatMSec));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("LastReduSvrHearbeatMSe"), QString::number(m_lastReduHeartbeatMSec));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("LocalReduStatus"), QString::number(m_localReduStatus));
    // The operation results are asked for only when the reader wants them; without a reader the
    // parameter is left out.
    if (const auto reader = HeartbeatReader(); reader && reader->WantCardOperateResults())
        Tvx_StrTools::SetParamValue(p, QStringLiteral("GetCardOperateResultAffirmData"), QStringLiteral("true"));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("TimeStamp"), LocalClock().toString(QStringLiteral("yy-MM-dd HH:mm:ss")));
    return p;
}

// Close to the main server's arguments, but without the station number and the request for card
// results.
QString Tdm_RemoteSvr::ReduHeartbeatArgs() const
{
    QString p;
    Tvx_StrTools::SetParamValue(p, QStringLiteral("ClientCategory"), QStringLiteral("Client"));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("ShopID"), ShopID());
    Tvx_StrTools::SetParamValue(p, QStringLiteral("CanAccessMainSvr"), m_mainSvrCanAccess ? QStringLiteral("-1") : QStringLiteral("0"));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("CanAccessReduSvr"), m_reduSvrCanAccess ? QStringLiteral("-1") : QStringLiteral("0"));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("LocalReduStatus"), QString::number(m_localReduStatus));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("LastMainSvrHearbeatMSec"), QString::number(m_lastMainHeartbeatMSec));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("LastReduSvrHearbeatMSe"), QString::number(m_lastReduHeartbeatMSec));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("TimeStamp"), LocalClock().toString(QStringLiteral("yy-MM-dd HH:mm:ss")));
    return p;
}

void Tdm_RemoteSvr::Sleep(std::stop_token stop, int msec)
{
    if (msec <= 0)
        return;
    std::unique_lock lock(m_sleepMutex);
    // The constant false predicate keeps an interval change, which signals the same condition,
    // from cutting the start delay short. Only the time or a stop ends it.
    m_sleepWake.wait_for(lock, stop, std::chrono::milliseconds(msec), [] { return false; });
}

// Sleeps the heartbeat interval counted from now; an interval changed
// meanwhile applies at once, so a longer one never lets a pending short
// sleep fire one more beat.
void Tdm_RemoteSvr::SleepHeartbeatInterval(std::stop_token stop)
{
    // The deadline is always counted from this start. If 60000 becomes 5000 after 20 seconds, the
    // new deadline has passed and the beat follows at once; if 5000 becomes 60000 after 2 seconds,
    // 58 more seconds are slept.
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(m_sleepMutex);
    while (!stop.stop_requested()) {
        const int msec = m_heartbeatIntervalMSec;
        const auto deadline = start + std::chrono::milliseconds(std::max(msec, 0));
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        m_sleepWake.wait_until(lock, stop, deadline, [&] { return m_heartbeatIntervalMSec != msec; });
    }
}

// Both heartbeat threads run the same loop; only the beat differs. A proxy
// changed meanwhile is taken up before the next beat.
void Tdm_RemoteSvr::HeartbeatLoop(std::stop_token stop, int serverKind, int startDelayMSec)
{
    Sleep(stop, startDelayMSec);
    // The client belongs to this thread alone; only the cookie store behind it is shared. Its stop
    // token lets the destructor abort a request in flight instead of waiting for the timeout.
    SoapClient client;
    SetupClient(client, serverKind);
    client.setStopToken(stop);
    int appliedProxy = m_proxyGeneration;
    while (!stop.stop_requested() && m_running) {
        // The counter is read before the proxy. ApplyProxySettings raises it after the new proxy
        // is stored, so a change falling between the two reads shows up as another generation and
        // is applied on the next round.
        if (const int generation = m_proxyGeneration; generation != appliedProxy) {
            client.setProxy(CurrentProxy());
            appliedProxy = generation;
        }
        try {
            if (serverKind == MainServer)
                MainBeat(client, stop);
            else
                ReduBeat(client, stop);
        } catch (...) {
            // No error leaves a heartbeat thread (the beats log their own
            // failures; this is what they did not expect).
            LogError(QStringLiteral("Heartbeat: ") + FailureLog::CurrentText());
        }
        // Counts finished rounds, failed ones included, whereas m_mainHeartbeatCount and
        // m_reduHeartbeatCount in InvokeHeartbeat count answered beats only.
        ++(serverKind == MainServer ? m_mainHeartbeatRounds : m_reduHeartbeatRounds);
        if (stop.stop_requested())
            break;
        SleepHeartbeatInterval(stop);
    }
    SoapTransport::releaseForCurrentThread();
}

// One DoHeartbeat round trip to the given server: its reply, and the time it
// took counted into that server's beat count and round-trip samples.
QString Tdm_RemoteSvr::InvokeHeartbeat(SoapClient &client, int serverKind, const QString &args, int &roundTrip)
{
    const bool main = serverKind == MainServer;
    // Namespace and address are set before each beat, because the address may have been switched,
    // and RefreshShopUrls and FetchReduUrls point the same client elsewhere.
    client.setNameSpace(SoapNameSpace());
    client.setUrl(JoinUrl(main ? GetMainServiceURL() : GetReduServiceURL(), kBasicPath));
    // A beat slower than the reach limit leaves the server unreachable
    // anyway; waiting longer would only keep the last beat's answer
    // standing while calls go on to a server that no longer answers.
    client.setBeforeRequest([this](SoapTimeouts &t) {
        SetHttpTimeouts(t);
        // The shorter bound wins: a whole-request time of 90000 with a limit of 20000 gives 20000.
        // A client without a bound gets the limit itself, and a limit of 0 or less adds none.
        if (const int limit = m_reachLimitMSec; limit > 0) {
            const int whole = t.wholeRequestMSec();
            t.totalMSec = whole > 0 ? std::min(whole, limit) : limit;
        }
    });
    // Puts the ordinary timeouts back even when Invoke raises. The same client also fetches
    // addresses afterwards, and those calls are not bound by the reach limit.
    struct RestoreHandler
    {
        const Tdm_RemoteSvr *svr;
        SoapClient &client;
        ~RestoreHandler() { client.setBeforeRequest([s = svr](SoapTimeouts &t) { s->SetHttpTimeouts(t); }); }
    } restore{this, client};
    QElapsedTimer clock;
    clock.start();
    const QString reply = client.Invoke(QStringLiteral("DoHeartbeat"), {SoapArg::text(QStringLiteral("strParm"), args)});
    roundTrip = int(clock.elapsed());
    // Reached only after an answer, since a failed Invoke raises. Failed beats therefore neither
    // count nor enter the samples. The lock is taken after the network call, so other threads are
    // not held up by a slow server.
    QMutexLocker lock(&m_lock);
    const int n = main ? ++m_mainHeartbeatCount : ++m_reduHeartbeatCount;
    (main ? m_lastMainHeartbeatMSec : m_lastReduHeartbeatMSec) = roundTrip;
    RecordRoundTrip(main ? m_mainRoundTrips : m_reduRoundTrips, n, roundTrip);
    return reply;
}

// One beat to the main server. The outcome is collected in `reachable` and published near the end,
// so other threads see the former state while the request runs. Failures are sorted by kind: an
// answer with bad content, a transport error, and any other error are handled differently.
void Tdm_RemoteSvr::MainBeat(SoapClient &client, std::stop_token stop)
{
    {
        QMutexLocker lock(&m_lock);
        // With neither a first address nor a directory there is nowhere to send the beat, so the
        // server is marked out of reach without a log entry.
        if (m_mainUrl1.isEmpty() && m_serviceBaseUrl.isEmpty()) {
            lock.unlock();
            m_mainSvrCanAccess = false;
            return;
        }
    }
    const QString args = MainHeartbeatArgs();
    bool reachable = false;
    try {
        int roundTrip = 0;
        const QString reply = InvokeHeartbeat(client, MainServer, args, roundTrip);
        // Decided from the time alone, before the content is read. A reply that ReadMainReply
        // cannot digest therefore does not make the server unreachable, though it may trigger an
        // address refresh.
        reachable = roundTrip < m_reachLimitMSec;
        try {
            ReadMainReply(reply);
        } catch (const std::exception &e) {
            // Counts as an error of the beat, but the server did answer.
            LogError(QStringLiteral("Main Svr Heartbeat Error: ") + messageOf(e));
            if (m_autoUpdateSvrUrl)
                RefreshShopUrls(client, stop);
        }
    } catch (const SoapTransportError &e) {
        // A stop aborts the request and arrives here as an error too. Without this check, shutting
        // down would be logged as a server failure and could switch the address.
        if (stop.stop_requested())
            return; // shutting down: the state stays as the last real beat left it
        LogError(QStringLiteral("Main Svr Heartbeat Error: ") + e.message());
        // These texts speak of an address that leads nowhere, so the next beat tries the other
        // one. Other transport errors mark the server unreachable but keep the address.
        if (containsAny(e.message(), {u"The server name or address could not be resolved", u"Not Found (404)",
                                      u"A connection with the server could not be established", u"操作超时",
                                      u"无法与服务器建立连接"}))
            SwitchMainServiceURL();
        reachable = false;
    } catch (const std::exception &e) {
        if (stop.stop_requested())
            return;
        LogError(QStringLiteral("Main Svr Heartbeat Error: ") + messageOf(e));
        reachable = false;
        if (m_autoUpdateSvrUrl)
            RefreshShopUrls(client, stop);
    }
    if (stop.stop_requested())
        return;

    // Acts only on a change of state. When the server has just become reachable and no second
    // address is known, the directory is asked for one.
    if (reachable != m_mainSvrCanAccess) {
        m_mainSvrCanAccess = reachable;
        if (reachable && MainURL2().isEmpty() && m_autoUpdateSvrUrl)
            RefreshShopUrls(client, stop);
    }
    if (!m_reduUrlsFetched && m_mainSvrCanAccess && m_autoUpdateSvrUrl && !stop.stop_requested()) {
        FetchReduUrls(client, stop);
        // Set whatever the fetch gave, so a failure is not repeated on each beat.
        // Timer_ShopSvrUrlChangedTimer clears it when the main addresses change.
        m_reduUrlsFetched = true;
    }
}

void Tdm_RemoteSvr::ReadMainReply(const QString &reply)
{
    // Reads the parts in a fixed order, and a part that raises ends the reading: an invalid time
    // stamp keeps the shop notification behind it from being fetched in this beat. The notices
    // before it have been handed over by then. One reader pointer is used throughout, even if it
    // is replaced meanwhile.
    const std::shared_ptr<IHeartbeatReader> reader = HeartbeatReader();
    const QString notify = Tvx_StrTools::GetParamValue(reply, QStringLiteral("SvrNotify"));
    if (!notify.isEmpty() && reader)
        reader->LoadSvrNotify(MainServer, notify);
    const QString results = Tvx_StrTools::GetParamValue(reply, QStringLiteral("CardOperateResultAffirmData"));
    if (!results.isEmpty() && reader)
        reader->LoadCardOperateResults(results);
    const QString stamp = Tvx_StrTools::GetParamValue(reply, QStringLiteral("DataUpdateTimeStamp"));
    if (!stamp.isEmpty()) {
        const QDateTime at = DbDate::fromText(stamp.trimmed());
        if (!at.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(stamp));
        // Emitted on the heartbeat thread; a listener living in another thread gets it through its
        // event loop with Qt's default connection type.
        emit DataUpdateTimeStampArrived(at);
    }
    const QString toShop = Tvx_StrTools::GetParamValue(reply, QStringLiteral("HasToShopNotify"));
    if (!toShop.isEmpty()) {
        bool ok = false;
        const int flag = toShop.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(toShop));
        if (flag != 0 && reader) {
            try {
                reader->ReceiveToShopNotify();
            } catch (const Exception &e) {
                // A failed fetch waits for the next beat's flag.
                LogError(QStringLiteral("HasToShopNotify: ") + e.message());
            }
        }
    }
}

bool Tdm_RemoteSvr::ParseBool(const QString &text)
{
    // Numbers come first: \"-1\" and \"1\" are true, \"0\" is false. Then the words true and false
    // in any case. Anything else raises, an empty text included, so callers for whom a value is
    // optional must test for empty beforehand.
    const QString t = text.trimmed();
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok)
        return number != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

void Tdm_RemoteSvr::ReduBeat(SoapClient &client, std::stop_token stop)
{
    // Without a first address the redundant server counts as not set up, even if a second one is
    // stored.
    if (ReduURL1().isEmpty()) {
        m_reduSvrCanAccess = false;
        return;
    }
    const QString args = ReduHeartbeatArgs();
    bool reachable = false;
    try {
        int roundTrip = 0;
        const QString reply = InvokeHeartbeat(client, ReduServer, args, roundTrip);
        // Marks how far the reply was understood. An error before CanReduSvr was read leaves the
        // server unreachable; one in the later parts is logged but keeps the reachability already
        // worked out.
        bool canReduRead = false;
        try {
            const bool adapter = ParseBool(Tvx_StrTools::GetParamValue(reply, QStringLiteral("ReduAdapterSvr")));
            // The mode is read only when the server turns into an adapter, not on each beat. An
            // absent mode counts as 1.
            if (adapter != m_reduSvrIsAdapter) {
                if (adapter) {
                    const QString mode = Tvx_StrTools::GetParamValue(reply, QStringLiteral("ServiceAdapterMode")).trimmed();
                    bool ok = true;
                    const int value = mode.isEmpty() ? 1 : mode.toInt(&ok);
                    if (!ok)
                        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(mode));
                    // The mode is stored before the flag, and an invalid one raises before either
                    // changes, so the switch to adapter is tried again on the next beat.
                    m_serviceAdapterMode = value;
                }
                m_reduSvrIsAdapter = adapter;
            }
            const bool canRedu = ParseBool(Tvx_StrTools::GetParamValue(reply, QStringLiteral("CanReduSvr")));
            canReduRead = true;
            // A quick answer is not enough here: the server must also declare itself able to stand
            // in.
            reachable = roundTrip < m_reachLimitMSec && canRedu;
            const QString canCall = Tvx_StrTools::GetParamValue(reply, QStringLiteral("CanRemoteCall"));
            // A reply without this entry allows remote calls; only an explicit false value forbids
            // them.
            m_reduCanRemoteCall = canCall.isEmpty() ? true : ParseBool(canCall);
            const QString notify = Tvx_StrTools::GetParamValue(reply, QStringLiteral("SvrNotify"));
            if (const auto reader = HeartbeatReader(); !notify.isEmpty() && reader)
                reader->LoadSvrNotify(ReduServer, notify);
        } catch (const std::exception &e) {
            LogError(QStringLiteral("Redu Svr Heartbeat Error: ") + messageOf(e));
            if (!canReduRead)
                reachable = false;
        }
    } catch (const SoapTransportError &e) {
        if (stop.stop_requested())
            return;
        LogError(QStringLiteral("Redu Svr Heartbeat Error: ") + e.message());
        if (containsAny(e.message(), {u"The server name or address could not be resolved", u"Not Found (404)",
                                      u"A connection with the server could not be established"}))
            SwitchReduServiceURL();
        reachable = false;
    } catch (const std::exception &e) {
        if (stop.stop_requested())
            return;
        LogError(QStringLiteral("Redu Svr Heartbeat Error: ") + messageOf(e));
        reachable = false;
    }
    if (stop.stop_requested())
        return;
    if (reachable != m_reduSvrCanAccess)
        m_reduSvrCanAccess = reachable;
}

// ---- URL refresh -------------------------------------------------------------

void Tdm_RemoteSvr::RefreshShopUrls(SoapClient &client, std::stop_token stop)
{
    if (m_shopUrlRefreshUsed.exchange(true))
        return; // once per run, whatever the first attempt gave
    // The directory address is kept for the comparison under the lock below, as Start may set
    // another one while the request is under way.
    const QString directory = ServiceBaseURL();
    client.setUrl(JoinUrl(directory, kBasicPath));
    QString reply;
    try {
        reply = client.Invoke(QStringLiteral("Svr_GetShopServiceBaseURL2"), {SoapArg::text(QStringLiteral("sUserName"), WebUserName())});
    } catch (const Exception &e) {
        // The addresses known so far stay in use.
        LogError(QStringLiteral("Svr_GetShopServiceBaseURL2: ") + e.message());
        return;
    }
    if (stop.stop_requested())
        return;
    const QString raw1 = Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_1"));
    const QString raw2 = Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_2"));
    const auto url1 = CheckAnnouncedUrl(raw1, true);
    const auto url2 = CheckAnnouncedUrl(raw2, true);
    // The two addresses are taken or refused as a pair: one refused address discards both, so an
    // accepted one is not mixed with an old one. An empty second address is fine and clears the
    // stored one.
    if (!url1 || !url2) {
        LogError(QStringLiteral("Shop server URLs refused (neither https nor on a configured or allowed host): ") + raw1 + QStringLiteral(", ") + raw2);
        return;
    }
    // A directory that knows no server of the shop moves it nowhere: the
    // addresses the shop configured stay.
    if (url1->isEmpty()) {
        Log(QStringLiteral("Shop server URLs not named by %1; kept: %2, %3").arg(directory, MainURL1(), MainURL2()));
        return;
    }
    QString old1, old2;
    {
        QMutexLocker lock(&m_lock);
        // Only the directory the shop is set to now may move it.
        if (m_serviceBaseUrl != directory)
            return;
        // The same addresses in other letter case count as unchanged: nothing is stored and no
        // signal follows.
        if (url1->compare(m_mainUrl1, Qt::CaseInsensitive) == 0 && url2->compare(m_mainUrl2, Qt::CaseInsensitive) == 0)
            return;
        old1 = m_mainUrl1;
        old2 = m_mainUrl2;
        // The address index stays as it is. If it was 1 and the new second address is empty,
        // mainUrlOf falls back to the first.
        m_mainUrl1 = *url1;
        m_mainUrl2 = *url2;
    }
    Log(QStringLiteral("Shop server URLs changed by %1: %2, %3 -> %4, %5").arg(directory, old1, old2, *url1, *url2));
    // A QTimer may only be started on the thread it lives in, and this runs on the heartbeat
    // thread, so the start is queued to the timer's own thread.
    QMetaObject::invokeMethod(&Timer_ShopSvrUrlChanged, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void Tdm_RemoteSvr::FetchReduUrls(SoapClient &client, std::stop_token stop)
{
    // Asks the main server for the addresses of its backup. The address asked is remembered, so
    // that a reply is dropped if the main server was switched or replaced in the meantime.
    const QString mainUrl = GetMainServiceURL();
    client.setUrl(JoinUrl(mainUrl, kBasicPath));
    try {
        const QString reply = client.Invoke(QStringLiteral("GetUrlOfBackUpService2"), {SoapArg::text(QStringLiteral("strParam"), WebUserName())});
        if (stop.stop_requested())
            return;
        const QString raw1 = Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_1"));
        const QString raw2 = Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_2"));
        // No scheme is added here, unlike for the directory's reply: an address without http or
        // https in front is refused.
        const auto url1 = CheckAnnouncedUrl(raw1, false);
        const auto url2 = CheckAnnouncedUrl(raw2, false);
        // Raised only to reach the catch below, which logs it; nothing leaves this method that way
        // and the stored addresses stay.
        if (!url1 || !url2)
            throw Exception(QStringLiteral("backup URLs refused (neither https nor on a configured or allowed host): ") + raw1 + QStringLiteral(", ") + raw2);
        if (url1->isEmpty())
            return; // no backup named: the configured ones stay
        QString old1, old2;
        {
            QMutexLocker lock(&m_lock);
            // Only the main server in use now may name its backup.
            if (mainUrlOf(m_mainUrl1, m_mainUrl2, m_mainUrlIndex, m_serviceBaseUrl) != mainUrl)
                return;
            if (url1->compare(m_reduUrl1, Qt::CaseInsensitive) == 0 && url2->compare(m_reduUrl2, Qt::CaseInsensitive) == 0)
                return;
            old1 = m_reduUrl1;
            old2 = m_reduUrl2;
            m_reduUrl1 = *url1;
            m_reduUrl2 = *url2;
        }
        Log(QStringLiteral("Backup server URLs changed by %1: %2, %3 -> %4, %5").arg(mainUrl, old1, old2, *url1, *url2));
        QMetaObject::invokeMethod(&Timer_ReduSvrUrlChanged, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    } catch (const std::exception &e) {
        if (!stop.stop_requested())
            LogError(QStringLiteral("AfterReduSvrUrlChanged Error: ") + messageOf(e));
    }
}

void Tdm_RemoteSvr::Timer_ShopSvrUrlChangedTimer()
{
    Timer_ShopSvrUrlChanged.stop();
    // Cleared before the signal, so the next beat that finds the main server reachable fetches the
    // backup addresses again, provided automatic updating is on.
    m_reduUrlsFetched = false; // a new main server may name another backup
    emit ShopSvrUrlChanged();
}

void Tdm_RemoteSvr::Timer_ReduSvrUrlChangedTimer()
{
    Timer_ReduSvrUrlChanged.stop();
    emit ReduSvrUrlChanged();
}

// ---- shutdown ----------------------------------------------------------------

void Tdm_RemoteSvr::Logout(std::stop_token stop)
{
    // Runs on the destructor's extra thread. If the main server was out of reach at its last beat,
    // neither server is logged out of.
    if (!m_logoutOnExit || !m_mainSvrCanAccess)
        return;
    try {
        // A client of its own instead of a cached one, since this is another thread and the call
        // must end when the destructor's time limit is up.
        auto client = NewClient(MainServer, ServiceBasic, stop);
        client->Invoke(QStringLiteral("ShopLogout"), {SoapArg::text(QStringLiteral("sLoginCookie"), MainLoginCookie())});
    } catch (const Exception &e) {
        // The server ends an unused session by itself; a failed log-out only
        // goes to the log.
        LogError(QStringLiteral("ShopLogout: ") + e.message());
    }
    // A failed log-out from the main server does not prevent this second one, but a stop request
    // does. Each server gets its own login cookie.
    if (!m_reduSvrCanAccess || stop.stop_requested())
        return;
    try {
        auto client = NewClient(ReduServer, ServiceBasic, stop);
        client->Invoke(QStringLiteral("ShopLogout"), {SoapArg::text(QStringLiteral("sLoginCookie"), ReduLoginCookie())});
    } catch (const Exception &e) {
        LogError(QStringLiteral("ShopLogout: ") + e.message());
    }
}

} // namespace quellix
