#include "ShellCommands.h"

#include "TfrmAbourt.h"
#include "TfrmCompanyEdit.h"
#include "TfrmOPNavigation.h"
#include "shell/ShellServices.h"
#include "shell/TdmSystemWin.h"
#include "core/common/AnnouncedHosts.h"
#include "core/common/ICommonRemoteCall.h"
#include "core/gui/MessageService.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/gui/FunctionRegistry.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace quellix {

std::function<void(const QUrl &)> ShellCommands::OpenUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

QString ShellCommands::MakersSite() { return QStringLiteral("https://www.ortik-soft.com"); }

void ShellCommands::Register(FunctionRegistry &registry, ShellServices &services, ICommonRemoteCall &remoteCall)
{
    // 101 and 723 have their places in the menu from the staff and remote
    // folders' lists; the shell gives them what they open.
    registry.RegisterFunction(101, [&services](FunctionCall &call) {
        // The shop record's data module over the main connection, for the form.
        TDM_UseCompany store(services.sys.ADOConnSQL());
        TfrmCompanyEdit::ShowCompanyEdit(services.sys, store, call.parent, call.readOnly, services.shopServerAccount,
                                         services.ShopAccountKept);
        return true;
    });
    registry.RegisterFunction(
        723,
        [&services, &remoteCall](FunctionCall &call) {
            OpenOnlineQuery(remoteCall, ServerHostsOf(services.sys), OpenUrl, call.parent);
            return true;
        },
        FunctionKind::Command);
    FunctionEntry about{901, QStringLiteral("关于"), 0, 10};
    about.kind = FunctionKind::Command;
    about.opener = [&services](FunctionCall &call) {
        TfrmAbourt::ShowAbout(services.sys, call.parent);
        return true;
    };
    registry.Declare(about);
}

ShellCommands::ServerHosts ShellCommands::ServerHostsOf(TDMSys &sys)
{
    const QString shopServer = sys.ShopSvrWSUrl().trimmed();
    ServerHosts hosts;
    hosts.serverUrl = shopServer.isEmpty() ? sys.HostUrl().trimmed() : shopServer;
    hosts.configured =
        AnnouncedHosts::ConfiguredAddresses(sys.HostUrl(),
                                        {sys.ShopSvrWSUrl(), sys.ShopSvrWSUrl2(), sys.BackUpHostUrl(), sys.BackUpHostUrl2()},
                                        sys.GetAnnouncedSvrUrls());
    hosts.allowed = sys.GetAllowedSvrHosts();
    return hosts;
}

QUrl ShellCommands::OnlineQueryUrl(const QDomDocument &reply, const ServerHosts &server, QString *refusal)
{
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        return {};
    const QDomElement root = reply.documentElement();
    const QString place = root.attribute(QStringLiteral("OnlineQueryURL")).trimmed();
    const auto refuse = [refusal](const QString &why) {
        if (refusal)
            *refusal = why;
        return QUrl();
    };
    // Only a host (with a port) and a path: no scheme, credentials or query
    // the server could slip in.
    static const QRegularExpression plain(QStringLiteral("^([A-Za-z0-9.-]+)(:[0-9]{1,5})?(/[A-Za-z0-9._~/-]*)?$"));
    const QRegularExpressionMatch match = plain.match(place);
    if (!match.hasMatch())
        return refuse(QStringLiteral("服务器给出的在线查询平台地址无效，无法打开在线查询平台。"));
    QString base = place;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QByteArray token = QUrl::toPercentEncoding(root.attribute(QStringLiteral("LoginToken")));
    // The platform is served beside the server, over the same scheme.
    const bool plainHttp =
        QUrl(server.serverUrl).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    const QUrl url((plainHttp ? QStringLiteral("http://") : QStringLiteral("https://")) + base
                       + QStringLiteral("webUserLogin.aspx?LoginToken=")
                       + QString::fromLatin1(token),
                   QUrl::StrictMode);
    // The one-time token logs the shop in: it goes only to the very address
    // the shop configured (another port of its host may be any program's), or
    // to a host the shop allows by name.
    const QString host = match.captured(1);
    if (url.isValid() && !AnnouncedHosts::SameAddress(url, server.configured)
        && !AnnouncedHosts::Taken(host, {}, server.allowed))
        return refuse(QStringLiteral("在线查询平台的地址（%1）不在本店配置或允许的服务器上，无法打开在线查询平台。"
                                     "如需使用，请在config.ini的[Online] AllowedSvrHosts中加入该主机。")
                          .arg(host + match.captured(2)));
    return url.isValid() ? url : refuse(QStringLiteral("服务器给出的在线查询平台地址无效，无法打开在线查询平台。"));
}

void ShellCommands::OpenOnlineQuery(ICommonRemoteCall &remote, const ServerHosts &server,
                                    const std::function<void(const QUrl &)> &open, QWidget *parent)
{
    const QDomDocument reply =
        remote.CommonRemoteCall(QStringLiteral("shop_getonlinequeryautologintoken"), QString(), QString());
    QString refusal;
    const QUrl url = OnlineQueryUrl(reply, server, &refusal);
    if (!refusal.isEmpty()) {
        MessageService::warning(refusal, QStringLiteral("提示"), parent);
        return;
    }
    open(url.isEmpty() ? QUrl(MakersSite()) : url);
}

void ShellCommands::ShowOperationWizard(TDMSys &sys, TdmSystemWin &systemWin, ShellServices &services, QWidget *parent)
{
    bool showAtStart = sys.GetAutoShowOPNavigation();
    TfrmOPNavigation::ShowWizard(sys, systemWin, showAtStart, parent);
    sys.SetAutoShowOPNavigation(showAtStart);
}

} // namespace quellix
