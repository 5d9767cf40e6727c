// The log-in of Tdm_RemoteSvr: token, digest and Login3, the log-in cookies,
// and following the server when it says the shop is served elsewhere.
#include "Tdm_RemoteSvr.h"

#include "SoapTransportError.h"

#include "RemoteSvrText.h"
#include "core/sys/Secrets.h"

#include "core/tools/GbkCodec.h"
#include "TRemoteSvrException.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/data/Tvx_XMLTools.h"

#include <QCryptographicHash>

#include <optional>

namespace quellix {
namespace {

using remotesvr::messageOf;
using remotesvr::kBasicPath;
using remotesvr::LoginRefusalText;
using remotesvr::TransportFailureText;

} // namespace

void Tdm_RemoteSvr::SetClientSerialNumber(const QString &serial)
{
    QMutexLocker lock(&m_lock);
    m_clientSerialNumber = serial;
}

void Tdm_RemoteSvr::SetVersionNumber(const QString &version)
{
    QMutexLocker lock(&m_lock);
    m_versionNumber = version;
}

// Copies the two strings under the lock and builds the text after releasing it. UKeySerialNumber
// is set even when it is empty, while VersionNumber is left out.
QString Tdm_RemoteSvr::LoginContext() const
{
    QString serial, version;
    {
        QMutexLocker lock(&m_lock);
        serial = m_clientSerialNumber;
        version = m_versionNumber;
    }
    QString context;
    Tvx_StrTools::SetParamValue(context, QStringLiteral("ClientBuildNumber"), QString::number(m_clientBuildNumber));
    Tvx_StrTools::SetParamValue(context, QStringLiteral("UKeySerialNumber"), serial);
    if (!version.isEmpty())
        Tvx_StrTools::SetParamValue(context, QStringLiteral("VersionNumber"), version);
    return context;
}

// MD5 over the GBK bytes of the password followed by those of the token, as 32 lower-case hex
// digits. Password "ab" with token "12" hashes the bytes "ab12". Order and encoding both count: a
// Chinese character is two bytes in GBK but three in UTF-8, so another encoding would give another
// digest.
QString Tdm_RemoteSvr::PasswordDigest(const QString &password, const QString &token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(GbkCodec::encode(password) + GbkCodec::encode(token), QCryptographicHash::Md5).toHex());
}

// With a client given, the question goes over that client's own session and serverKind is not
// looked at. Without one, a basic client is leased for serverKind. A failed call raises, and the
// renewal code then treats it like a failed log-in.
bool Tdm_RemoteSvr::IsLogined(int serverKind, SoapClient *client)
{
    if (client)
        return client->InvokeBool(QStringLiteral("IsLogined"));
    if (serverKind != MainServer && serverKind != ReduServer)
        throw TRemoteSvrException(QStringLiteral("远程方法种类有误"));
    SoapClientLease lease = Lease(serverKind, ServiceBasic);
    return lease->InvokeBool(QStringLiteral("IsLogined"));
}

// Makes one log-in attempt and returns the raw Login3 reply, which Login judges. The token must be
// fetched first, because the password is sent just as a digest made with it.
QString Tdm_RemoteSvr::LoginOn(SoapClient &client, int serverKind)
{
    const QString context = LoginContext();
    const QString token = client.Invoke(QStringLiteral("GetTOKEN"));
    QString password, cookie;
    const QString user = WebUserName();
    {
        // Taken after the token has come back, so the lock is not held across a network call. A
        // kind that is neither main nor backup sends an empty cookie.
        QMutexLocker lock(&m_lock);
        password = m_webPassword;
        cookie = serverKind == MainServer ? m_mainLoginCookie : serverKind == ReduServer ? m_reduLoginCookie : QString();
    }
    return client.Invoke(QStringLiteral("Login3"), {SoapArg::text(QStringLiteral("user"), user),
                                                    SoapArg::text(QStringLiteral("password"), PasswordDigest(password, token)),
                                                    SoapArg::text(QStringLiteral("sLoginCookie"), cookie),
                                                    SoapArg::text(QStringLiteral("sContext"), context)});
}

// Asks the server behind client where this shop is served. It raises unless both addresses pass
// the check and the first one is named; the second may be empty.
std::pair<QString, QString> Tdm_RemoteSvr::AskShopUrls(SoapClient &client)
{
    const QString reply = client.Invoke(QStringLiteral("Svr_GetShopServiceBaseURL2"),
                                        {SoapArg::text(QStringLiteral("sUserName"), WebUserName())});
    const QString raw1 = Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_1"));
    const QString raw2 = Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_2"));
    const auto url1 = CheckAnnouncedUrl(raw1, true);
    const auto url2 = CheckAnnouncedUrl(raw2, true);
    // No value means refused, an empty value means not named. The pair stands or falls together: a
    // good URL_1 with a refused URL_2 changes nothing.
    if (!url1 || !url2) {
        const QString refused = QStringLiteral("Shop server URLs refused (neither https nor on a configured or allowed host): ")
                                + raw1 + QStringLiteral(", ") + raw2;
        LogError(refused);
        throw TRemoteSvrException(refused);
    }
    if (url1->isEmpty()) {
        const QString none = QStringLiteral("Shop server URLs not named by ") + client.url();
        LogError(none);
        throw TRemoteSvrException(none);
    }
    return {*url1, *url2};
}

bool Tdm_RemoteSvr::SameAsMainUrls(const std::pair<QString, QString> &urls) const
{
    QMutexLocker lock(&m_lock);
    return urls.first.compare(m_mainUrl1, Qt::CaseInsensitive) == 0
        && urls.second.compare(m_mainUrl2, Qt::CaseInsensitive) == 0;
}

// Both addresses change under one lock, so SameAsMainUrls cannot compare against half a pair.
// Logging waits until the lock is free.
void Tdm_RemoteSvr::AdoptMainUrls(const std::pair<QString, QString> &urls, const QString &source)
{
    QString old1, old2;
    {
        QMutexLocker lock(&m_lock);
        old1 = m_mainUrl1;
        old2 = m_mainUrl2;
        m_mainUrl1 = urls.first;
        m_mainUrl2 = urls.second;
    }
    Log(QStringLiteral("Shop server URLs changed by %1: %2, %3 -> %4, %5").arg(source, old1, old2, urls.first, urls.second));
    // A QTimer must be started on its own thread, while a log-in may run on a call worker, so the
    // start is queued. qOverload<> picks the start() without an interval.
    QMetaObject::invokeMethod(&Timer_ShopSvrUrlChanged, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

// Runs after a log-in that followed the shop to another address, since the backup may have changed
// with it. Failures are logged and go no further.
void Tdm_RemoteSvr::AdoptReduUrlsAfterLogin(SoapClient &client)
{
    try {
        const QString reply = client.Invoke(QStringLiteral("GetUrlOfBackUpService2"),
                                            {SoapArg::text(QStringLiteral("strParam"), WebUserName())});
        const QString raw1 = Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_1"));
        const QString raw2 = Tvx_StrTools::GetParamValue(reply, QStringLiteral("URL_2"));
        const auto url1 = CheckAnnouncedUrl(raw1, false);
        const auto url2 = CheckAnnouncedUrl(raw2, false);
        // This throw is caught at the end of the same method: the refusal is logged and the old
        // backup addresses stay.
        if (!url1 || !url2)
            throw Exception(QStringLiteral("backup URLs refused (neither https nor on a configured or allowed host): ") + raw1
                            + QStringLiteral(", ") + raw2);
        if (url1->isEmpty())
            return; // no backup named: the configured ones stay
        QString old1, old2;
        {
            QMutexLocker lock(&m_lock);
            // An unchanged pair returns before the log line and the timer, so no change is
            // announced for it.
            if (url1->compare(m_reduUrl1, Qt::CaseInsensitive) == 0 && url2->compare(m_reduUrl2, Qt::CaseInsensitive) == 0)
                return;
            old1 = m_reduUrl1;
            old2 = m_reduUrl2;
            m_reduUrl1 = *url1;
            m_reduUrl2 = *url2;
        }
        Log(QStringLiteral("Backup server URLs changed by %1: %2, %3 -> %4, %5").arg(client.url(), old1, old2, *url1, *url2));
        QMetaObject::invokeMethod(&Timer_ReduSvrUrlChanged, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    } catch (const std::exception &e) {
        // The log-in itself went through; the backup keeps its old URLs.
        LogError(QStringLiteral("AfterReduSvrUrlChanged Error: ") + messageOf(e));
    }
}

// Puts the cookie in memory first, then in the secrets store if one is attached. Another kind of
// server is ignored.
void Tdm_RemoteSvr::StoreLoginCookie(int serverKind, const QString &cookie)
{
    // Kept in secrets.ini, never on the database: there it would travel with
    // every copy of the database, the cloud backups among them.
    if (serverKind == MainServer)
        SetMainLoginCookie(cookie);
    else if (serverKind == ReduServer)
        SetReduLoginCookie(cookie);
    else
        return;
    std::lock_guard lock(m_cookieSecretsLock);
    // Until KeepLoginCookiesIn has attached a store the cookie lives in memory alone; that method
    // writes it out later.
    if (!m_cookieSecrets)
        return;
    try {
        m_cookieSecrets->setValue(QLatin1String(serverKind == MainServer ? MainLoginCookieName : ReduLoginCookieName), cookie);
    } catch (const std::exception &e) {
        // The log-in holds for this run; the next start counts as a new workstation.
        LogError(QStringLiteral("Login cookie not kept: ") + messageOf(e));
    }
}

// Attaches the store and brings it and the memory into line for both servers. A cookie already in
// memory wins and is written out; otherwise the kept one is loaded. The store is held by address,
// so it must outlive its use here.
void Tdm_RemoteSvr::KeepLoginCookiesIn(Secrets &secrets)
{
    {
        // The lock ends before the loop because StoreLoginCookie takes the same one.
        std::lock_guard lock(m_cookieSecretsLock);
        m_cookieSecrets = &secrets;
    }
    for (const int kind : {int(MainServer), int(ReduServer)}) {
        const QString now = kind == MainServer ? MainLoginCookie() : ReduLoginCookie();
        if (!now.isEmpty()) {
            StoreLoginCookie(kind, now);
            continue;
        }
        const QString kept = secrets.value(QLatin1String(kind == MainServer ? MainLoginCookieName : ReduLoginCookieName), QString());
        if (kind == MainServer)
            SetMainLoginCookie(kept);
        else
            SetReduLoginCookie(kept);
    }
}

// Logs in and follows the shop to a new address when the main server sends it on. A plain return
// does not prove a log-in: an empty reply, or a failed call on a leased client, also returns
// quietly, and the caller's repeated call shows the result. Refusals raise, as do failures on a
// client passed in.
void Tdm_RemoteSvr::Login(int serverKind, SoapClient *client)
{
    std::optional<SoapClientLease> lease;
    bool switched = false;
    // Counts moves from both branches below, so alternating between the two causes cannot get
    // round the limit.
    int switches = 0;
    try {
        for (;;) {
            SoapClient *used = client;
            QString reply;
            if (client) {
                reply = LoginOn(*client, serverKind);
            } else if (serverKind == MainServer || serverKind == ReduServer) {
                // Each round leases a fresh client after giving back the last. That is why setUrl
                // after a move is needed just for a client passed in.
                lease.reset();
                lease.emplace(Lease(serverKind, ServiceBasic));
                used = lease->get();
                try {
                    reply = LoginOn(*used, serverKind);
                } catch (const std::exception &e) {
                    // The caller's repeated call reports the failure.
                    LogError((serverKind == MainServer ? QStringLiteral("Main Svr Login Fail: ")
                                                       : QStringLiteral("Redu Svr Login Fail: "))
                             + messageOf(e));
                    // The empty reply makes the check below return instead of parsing.
                    reply.clear();
                }
            } else {
                throw TRemoteSvrException(QStringLiteral("远程方法种类有误"));
            }
            if (reply.isEmpty())
                return;

            const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
            QString cause;
            if (Tvx_XMLTools::CheckResult(doc, cause)) {
                StoreLoginCookie(serverKind, doc.documentElement().attribute(QStringLiteral("ShopLoginCookie")));
                // The backup addresses are asked for on the client that has just logged in, whose
                // session is the valid one.
                if (switched)
                    AdoptReduUrlsAfterLogin(*used);
                return;
            }
            if (serverKind == MainServer && cause == QLatin1String("Err_Other_Service_Shop")) {
                const auto urls = AskShopUrls(*used);
                // The named addresses are those already in use, so there is nowhere to move and
                // the method returns without another attempt.
                if (SameAsMainUrls(urls))
                    return;
                // A server that keeps sending the shop on would loop for ever.
                if (++switches > kMaxLoginUrlSwitches)
                    throw TRemoteSvrException(LoginRefusalText(cause));
                // Comes before setUrl, because used may be the caller's client and its present
                // address is what the log should name as the source.
                AdoptMainUrls(urls, used->url());
                if (client)
                    client->setUrl(JoinUrl(urls.first, kBasicPath));
                switched = true;
                continue;
            }
            const QString main1 = MainURL1();
            const QString directory = ServiceBaseURL();
            // The current main server does not know the shop, so the base address is asked where
            // it went. If no main address is set, or it equals the base address, asking again
            // would bring nothing new and the refusal is raised below.
            if (serverKind == MainServer && cause == QLatin1String("Err_Invalid_Shop_Identity") && !main1.isEmpty()
                && main1.compare(directory, Qt::CaseInsensitive) != 0) {
                used->setUrl(JoinUrl(directory, kBasicPath));
                const auto urls = AskShopUrls(*used);
                // The base address names the very servers that have just refused the shop, so
                // there is no other place to try.
                if (SameAsMainUrls(urls))
                    throw TRemoteSvrException(QStringLiteral("无效的店铺"));
                if (++switches > kMaxLoginUrlSwitches)
                    throw TRemoteSvrException(LoginRefusalText(cause));
                AdoptMainUrls(urls, directory);
                if (client)
                    client->setUrl(JoinUrl(urls.first, kBasicPath));
                switched = true;
                continue;
            }
            // Thrown inside the try, so it also passes the handler below; ServerCut leaves a text
            // without "--->" as it is.
            throw TRemoteSvrException(LoginRefusalText(cause));
        }
    } catch (const std::exception &e) {
        // A SOAP fault reaches the user as the server's own words, without
        // the transport's English preamble.
        const auto *transport = dynamic_cast<const SoapTransportError *>(&e);
        // Worked out before the re-query, so a failure there cannot replace it. For a fault,
        // "X--->Y" becomes "Y"; a transport error gets its text from TransportFailureText.
        const QString message = transport ? TransportFailureText(*transport) : ServerCut(messageOf(e));
        const QString main1 = MainURL1();
        const QString directory = ServiceBaseURL();
        // exchange returns the old value, so of several failing log-ins just the first to get here
        // asks again. It stands last in the condition so that a failure which does not qualify
        // leaves the one try unused.
        if (serverKind == MainServer && !main1.isEmpty() && main1.compare(directory, Qt::CaseInsensitive) != 0
            && !m_loginRequeryUsed.exchange(true)) {
            try {
                SoapClient *asker = client;
                if (!asker) {
                    lease.reset();
                    lease.emplace(Lease(MainServer, ServiceBasic));
                    asker = lease->get();
                }
                asker->setUrl(JoinUrl(directory, kBasicPath));
                const auto urls = AskShopUrls(*asker);
                // New addresses are stored for a later log-in; this one is not repeated and still
                // ends in the throw below.
                if (!SameAsMainUrls(urls))
                    AdoptMainUrls(urls, directory);
            } catch (const Exception &e) {
                // The re-query is a last try; the log-in's own error is what counts.
                LogError(QStringLiteral("Svr_GetShopServiceBaseURL2: ") + e.message());
            }
        }
        throw TRemoteSvrException(message);
    }
}

} // namespace quellix
