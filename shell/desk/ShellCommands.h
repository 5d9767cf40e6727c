#pragma once

#include <QDomDocument>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace quellix {

class FunctionRegistry;
class ICommonRemoteCall;
class TDMSys;
class TdmSystemWin;
struct ShellServices;

// The shell's own commands and small screens: the log-in to the online query
// platform (723), the shop information (101), the about box (901) and the
// operation wizard, declared with the dispatcher like every folder's.
class ShellCommands
{
public:
    ShellCommands() = delete;

    // The makers' web site: the help pages and the fallback of the online query.
    static QString MakersSite();
    static QString HelpUrl() { return MakersSite() + QStringLiteral("/Quellix/help/"); }

    static void Register(FunctionRegistry &registry, ShellServices &services, ICommonRemoteCall &remoteCall);

    // The platform's address from the server's reply, the token URL-encoded,
    // over the scheme of the server the shop works with (`serverUrl`): plain
    // http only when that server is reached by plain http, else https. An
    // empty URL when the reply did not succeed or names no plain host and path.
    static QUrl OnlineQueryUrl(const QDomDocument &reply, const QString &serverUrl);
    // Asks the server for a log-in token and opens the platform, or the
    // makers' page when the server says no.
    static void OpenOnlineQuery(ICommonRemoteCall &remote, const QString &serverUrl,
                                const std::function<void(const QUrl &)> &open);
    // The server the shop works with: its shop server, else the service directory.
    static QString ServerUrlOf(TDMSys &sys);
    // Shows the wizard and stores its show-at-start box, changed or not.
    static void ShowOperationWizard(TDMSys &sys, TdmSystemWin &systemWin, ShellServices &services,
                                    QWidget *parent = nullptr);
    // Opens an address in the desktop's browser (tests replace it).
    static std::function<void(const QUrl &)> OpenUrl;
};

} // namespace quellix
