#include "ShellCommands.h"

#include "TfrmAbourt.h"
#include "TfrmCompanyEdit.h"
#include "TfrmOPNavigation.h"
#include "shell/ShellServices.h"
#include "shell/TdmSystemWin.h"
#include "core/common/ICommonRemoteCall.h"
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
        TfrmCompanyEdit::ShowCompanyEdit(services.sys, store, call.parent, call.readOnly);
        return true;
    });
    registry.RegisterFunction(
        723,
        [&services, &remoteCall](FunctionCall &) {
            OpenOnlineQuery(remoteCall, ServerUrlOf(services.sys), OpenUrl);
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

QString ShellCommands::ServerUrlOf(TDMSys &sys)
{
    const QString shopServer = sys.ShopSvrWSUrl().trimmed();
    return shopServer.isEmpty() ? sys.HostUrl().trimmed() : shopServer;
}

QUrl ShellCommands::OnlineQueryUrl(const QDomDocument &reply, const QString &serverUrl)
{
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        return {};
    const QDomElement root = reply.documentElement();
    const QString place = root.attribute(QStringLiteral("OnlineQueryURL")).trimmed();
    // Only a host (with a port) and a path: no scheme, credentials or query
    // the server could slip in.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?(/[A-Za-z0-9._~/-]*)?$"));
    if (!plain.match(place).hasMatch())
        return {};
    QString base = place;
    if (!base.contains(QLatin1Char('/')))
        base += QLatin1Char('/');
    else if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QByteArray token = QUrl::toPercentEncoding(root.attribute(QStringLiteral("LoginToken")));
    // The platform is served beside the server, over the same scheme.
    const bool plainHttp = QUrl(serverUrl).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    const QUrl url((plainHttp ? QStringLiteral("http://") : QStringLiteral("https://")) + base
                       + QStringLiteral("webUserLogin.aspx?LoginToken=")
                       + QString::fromLatin1(token),
                   QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

void ShellCommands::OpenOnlineQuery(ICommonRemoteCall &remote, const QString &serverUrl,
                                    const std::function<void(const QUrl &)> &open)
{
    const QDomDocument reply =
        remote.CommonRemoteCall(QStringLiteral("shop_getonlinequeryautologintoken"), QString(), QString());
    const QUrl url = OnlineQueryUrl(reply, serverUrl);
    open(url.isEmpty() ? QUrl(MakersSite()) : url);
}

void ShellCommands::ShowOperationWizard(TDMSys &sys, TdmSystemWin &systemWin, ShellServices &services, QWidget *parent)
{
    bool showAtStart = sys.GetAutoShowOPNavigation();
    TfrmOPNavigation::ShowWizard(sys, systemWin, showAtStart, parent);
    sys.SetAutoShowOPNavigation(showAtStart);
}

} // namespace quellix
