#include "ShopServerAccount.h"

#include "ServerCookieStore.h"
#include "SoapClient.h"
#include "SoapTransport.h"
#include "SoapTransportError.h"
#include "TDM_Model_UseCompany.h"
#include "RemoteSvrText.h"
#include "Tdm_RemoteSvr.h"
#include "core/sys/IniFile.h"
#include "core/sys/BuiltInHostUrl.h"
#include "core/sys/Secrets.h"
#include "core/tools/Exceptions.h"
#include "core/tools/SmsKeyProof.h"

#include <QDomDocument>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace quellix {
namespace {

const QString kOnline = QStringLiteral("Online");
// Where the server's client-access and SMS services answer, below its address.
const QString kClientAccessPath = QStringLiteral("/Halvorine");

QString unreachableText(const QString &url)
{
    return QStringLiteral("无法连接服务端 %1，请检查服务端地址和网络。").arg(url);
}

// The HTTP status of a GET of the picture service (0: no answer).
int commandStatus(const QString &url, int shopId, const QString &key, const QString &cookieHeader)
{
    QUrl address(url + QStringLiteral("/Command.ashx"));
    QUrlQuery query;
    // A look-up that changes nothing: whether a picture of that name exists.
    query.addQueryItem(QStringLiteral("Command"), QStringLiteral("GetFileDownloadUrl"));
    query.addQueryItem(QStringLiteral("Image"), QStringLiteral("0000000000000000.jpg"));
    query.addQueryItem(QStringLiteral("ShopID"), QString::number(shopId));
    if (!key.isEmpty())
        query.addQueryItem(QStringLiteral("Key"), key);
    address.setQuery(query);
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setTransferTimeout(15000);
    if (!cookieHeader.isEmpty())
        request.setRawHeader("Cookie", cookieHeader.toUtf8());
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

QString notChainServerText(const QString &url)
{
    return QStringLiteral("%1 不是连锁服务端，请检查服务端地址。").arg(url);
}

// The SMS log-in key is the server's: it is checked on its own door (the
// log-in with it needs a serial the operator gives the chain only after the
// program has logged in), within the check's logged-in session, and proven
// without being sent.
QString smsKeyFault(const QString &serverUrl, const QString &smsKey, const std::shared_ptr<ServerCookieStore> &cookies)
{
    SoapClient sms;
    sms.setUrl(serverUrl + kClientAccessPath + QStringLiteral("/WebService_SMSOperate.asmx"));
    sms.setCookieStore(cookies);
    const QString unchecked = QStringLiteral("服务端未能核对短信登录密钥，请稍后再试。");
    QString reply;
    try {
        const QString token = sms.Invoke(QStringLiteral("GetOperateToken"));
        reply = sms.Invoke(QStringLiteral("CheckLoginKey"),
                           {SoapArg::text(QStringLiteral("sResult"), SmsKeyProof::Make(smsKey, token))});
    } catch (const SoapTransportError &error) {
        return error.status() == 0 ? unreachableText(serverUrl) : unchecked;
    } catch (const Exception &) {
        return unchecked;
    }
    QDomDocument doc;
    if (!doc.setContent(reply))
        return unchecked;
    const QDomElement root = doc.documentElement();
    if (root.attribute(QStringLiteral("Succeed")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return QString();
    const QString cause = root.attribute(QStringLiteral("Cause"));
    if (cause == QLatin1String("Err_Invalid_Login_Key") || cause == QLatin1String("Err_No_Login_Key"))
        return remotesvr::RefusalText(cause);
    if (cause.isEmpty() || cause.startsWith(QLatin1String("Err_")))
        return unchecked;
    // The server's own words (a wait).
    return cause;
}

bool isSmsKey(const QString &key)
{
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    return form.match(key).hasMatch();
}

} // namespace

ShopServerAccount::ShopServerAccount(DbConnection &db, Secrets &secrets, QString configFile, std::function<void()> applied)
    : m_db(db), m_secrets(secrets), m_configFile(std::move(configFile)), m_applied(std::move(applied))
{
}

QString ShopServerAccount::NormalUrl(const QString &given)
{
    QString url = given.trimmed();
    if (url.isEmpty())
        return {};
    if (!url.contains(QLatin1String("://")))
        url.prepend(QStringLiteral("http://"));
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()
        || (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")) || parsed.hasQuery()
        || parsed.hasFragment() || !parsed.userInfo().isEmpty())
        return {};
    url = parsed.toString();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

ShopServerEntry ShopServerAccount::Held()
{
    TDM_Model_UseCompany shop(m_db, m_secrets);
    shop.LoadShopInfo();
    ShopServerEntry held;
    IniFile config(m_configFile);
    held.serverUrl = config.value(kOnline, QStringLiteral("ShopSvrWSUrl")).value_or(QString()).trimmed();
    if (held.serverUrl.isEmpty())
        held.serverUrl = config.value(kOnline, QStringLiteral("HostUrl")).value_or(QString()).trimmed();
    held.serverUrl = NormalUrl(held.serverUrl);
    // The host a home gets when it names none is no chain's: the field
    // starts empty then, for the address the operator gave.
    if (held.serverUrl == NormalUrl(BuiltInHostUrl()))
        held.serverUrl.clear();
    held.webUserName = shop.vhrWebUserName;
    held.shopId = shop.intShopID;
    return held;
}

bool ShopServerAccount::HoldsPassword()
{
    return !m_secrets.value(QLatin1String(Secrets::WebPassword)).isEmpty();
}

bool ShopServerAccount::HoldsShopKey()
{
    return !m_secrets.value(QLatin1String(ShopKeyName), QString()).isEmpty();
}

bool ShopServerAccount::HoldsSmsKey()
{
    return !m_secrets.value(QLatin1String(SmsKeyName), QString()).isEmpty();
}

ShopServerEntry ShopServerAccount::completed(const ShopServerEntry &entry)
{
    ShopServerEntry full = entry;
    full.serverUrl = NormalUrl(entry.serverUrl);
    full.webUserName = entry.webUserName.trimmed();
    full.shopKey = entry.shopKey.trimmed();
    full.smsKey = SmsKeyProof::CanonicalKey(entry.smsKey);
    // A secret left empty keeps the one held, for the same account only.
    const bool sameAccount = full.webUserName == m_secrets.value(QLatin1String(Secrets::WebUserName)).trimmed();
    if (full.webPassword.isEmpty() && sameAccount)
        full.webPassword = m_secrets.value(QLatin1String(Secrets::WebPassword));
    if (full.shopKey.isEmpty())
        full.shopKey = m_secrets.value(QLatin1String(ShopKeyName), QString());
    if (full.smsKey.isEmpty())
        full.smsKey = SmsKeyProof::CanonicalKey(m_secrets.value(QLatin1String(SmsKeyName), QString()));
    return full;
}

QString ShopServerAccount::Check(const ShopServerEntry &entry)
{
    // The check runs on a thread of its own, whose connection goes with it.
    const auto release = qScopeGuard([] { SoapTransport::releaseForCurrentThread(); });
    const ShopServerEntry e = completed(entry);
    if (e.serverUrl.isEmpty() && !entry.serverUrl.trimmed().isEmpty())
        return QStringLiteral("服务端地址“%1”的格式不对，请按服务端管理员给出的原样输入，例如 http://192.168.1.10:8731")
            .arg(entry.serverUrl.trimmed());
    if (e.serverUrl.isEmpty())
        return QStringLiteral("请输入服务端地址，例如 http://192.168.1.10:8731");
    if (e.webUserName.isEmpty())
        return QStringLiteral("请输入网络账户。");
    if (e.webPassword.isEmpty())
        return QStringLiteral("请输入网络账户的密码。");
    if (e.webPassword != e.webPassword.trimmed())
        return QStringLiteral("密码的前后不能有空格。");
    if (e.shopId <= 0)
        return QStringLiteral("请输入服务端管理员登记的店铺编号。");
    if (!e.smsKey.isEmpty() && !isSmsKey(e.smsKey))
        return QStringLiteral("短信登录密钥的格式不对，请按服务端管理员给出的原样输入（含大括号）。");

    // The log-in the program makes, on a client of its own.
    auto cookies = std::make_shared<ServerCookieStore>();
    SoapClient client;
    client.setUrl(e.serverUrl + QStringLiteral("/WSBasic.asmx"));
    client.setCookieStore(cookies);
    QString reply;
    try {
        const QString token = client.Invoke(QStringLiteral("GetTOKEN"));
        // The check names no workstation: only the program's own log-in,
        // with an entry kept, makes its serial a candidate of the chain.
        reply = client.Invoke(QStringLiteral("Login3"),
                              {SoapArg::text(QStringLiteral("user"), e.webUserName),
                               SoapArg::text(QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(e.webPassword, token)),
                               SoapArg::text(QStringLiteral("sLoginCookie"), QString()),
                               SoapArg::text(QStringLiteral("sContext"), QString())});
    } catch (const SoapTransportError &error) {
        // A web server answered, but not as a chain server does.
        if (error.status() != 0)
            return notChainServerText(e.serverUrl);
        return unreachableText(e.serverUrl);
    } catch (const Exception &) {
        return notChainServerText(e.serverUrl);
    }
    QDomDocument doc;
    if (!doc.setContent(reply))
        return notChainServerText(e.serverUrl);
    const QDomElement root = doc.documentElement();
    if (root.attribute(QStringLiteral("Succeed")).compare(QLatin1String("True"), Qt::CaseInsensitive) != 0) {
        const QString cause = root.attribute(QStringLiteral("Cause"));
        if (cause == QLatin1String("Err_Invalid_Password"))
            return QStringLiteral("网络账户或密码不正确，未保存。");
        if (cause.startsWith(QLatin1String("Err_")))
            return remotesvr::LoginRefusalText(cause);
        // The server's own words (a wait, a lock).
        return cause;
    }
    // The check's session ends with it, whatever the check finds.
    const QString session = root.attribute(QStringLiteral("ShopLoginCookie"));
    const auto logOut = qScopeGuard([&client, &session] {
        try {
            client.Invoke(QStringLiteral("ShopLogout"), {SoapArg::text(QStringLiteral("sLoginCookie"), session)});
        } catch (const Exception &) {
            // The session ends by itself when idle.
        }
    });
    QStringList sent;
    for (const QNetworkCookie &c : cookies->cookiesFor(QUrl(client.url())))
        sent << QString::fromUtf8(c.name()) + QLatin1Char('=') + QString::fromUtf8(c.value());
    const QString cookieHeader = sent.join(QStringLiteral("; "));

    // The shop number is the account's only by the operator's record.
    const int byAccount = commandStatus(e.serverUrl, e.shopId, QString(), cookieHeader);
    QString fault;
    if (byAccount == 0)
        fault = unreachableText(e.serverUrl);
    else if (byAccount == 403)
        fault = QStringLiteral("店铺编号 %1 没有在服务端登记为账户 %2 的店铺，请联系服务端管理员，未保存。")
                    .arg(e.shopId)
                    .arg(e.webUserName);
    else if (byAccount != 200)
        fault = QStringLiteral("服务端未能核对店铺编号，请稍后再试。");
    // The shop key acts for that shop alone.
    if (fault.isEmpty() && !e.shopKey.isEmpty()) {
        const int byKey = commandStatus(e.serverUrl, e.shopId, e.shopKey, QString());
        if (byKey == 403)
            fault = QStringLiteral("店铺密钥不是服务端为店铺 %1 生成的密钥，未保存。").arg(e.shopId);
        else if (byKey != 200)
            fault = QStringLiteral("服务端未能核对店铺密钥，请稍后再试。");
    }
    if (fault.isEmpty() && !e.smsKey.isEmpty())
        fault = smsKeyFault(e.serverUrl, e.smsKey, cookies);
    return fault;
}

void ShopServerAccount::Keep(const ShopServerEntry &entry)
{
    const ShopServerEntry e = completed(entry);
    // The address first: when the account cannot be kept it is put back.
    IniFile config(m_configFile);
    const QList<IniFile::Setting> addresses{{kOnline, QStringLiteral("HostUrl"), e.serverUrl + QLatin1Char('/')},
                                            {kOnline, QStringLiteral("ShopSvrWSUrl"), e.serverUrl},
                                            {kOnline, QStringLiteral("ClientAccessBaseUrl"), e.serverUrl + kClientAccessPath}};
    QList<IniFile::Setting> before;
    for (const IniFile::Setting &s : addresses)
        before.append({s.section, s.key, config.value(s.section, s.key).value_or(QString())});
    config.write(addresses);
    try {
        TDM_Model_UseCompany shop(m_db, m_secrets);
        shop.LoadShopInfo();
        shop.intShopID = e.shopId;
        shop.vhrWebUserName = e.webUserName;
        shop.vhrWebPassword = e.webPassword;
        shop.SaveShopInfo({{QLatin1String(ShopKeyName), e.shopKey}, {QLatin1String(SmsKeyName), e.smsKey}});
    } catch (...) {
        try {
            config.write(before);
        } catch (const Exception &) {
            // The addresses stay new; the account, which the log-in needs, stayed old.
        }
        throw;
    }
    if (m_applied)
        m_applied();
}

} // namespace quellix
