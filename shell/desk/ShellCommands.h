#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>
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

    // The server the shop works with (its shop server, else the service
    // directory) and where an address the server hands out may lead: the
    // addresses the shop configured in config.ini ("scheme://host:port", see
    // AnnouncedHosts::ConfiguredAddresses) and the host names it allows.
    struct ServerHosts
    {
        QString serverUrl;
        QStringList configured;
        QStringList allowed;
    };
    static ServerHosts ServerHostsOf(TDMSys &sys);

    // The platform's address from the server's reply, the token URL-encoded,
    // over the scheme of the server the shop works with: plain http only when
    // that server is reached by plain http, else https. Empty when the reply
    // did not succeed; empty with `refusal` set when it names no plain host
    // and path, or neither the scheme, host and port of an address the shop
    // configured nor a host it allows (the token goes nowhere else).
    static QUrl OnlineQueryUrl(const QDomDocument &reply, const ServerHosts &server, QString *refusal = nullptr);
    // Asks the server for a log-in token and opens the platform, or the
    // makers' page when the server says no; an address it may not take is
    // not opened, and the user is told why.
    static void OpenOnlineQuery(ICommonRemoteCall &remote, const ServerHosts &server,
                                const std::function<void(const QUrl &)> &open, QWidget *parent = nullptr);
    // Shows the wizard and stores its show-at-start box, changed or not.
    static void ShowOperationWizard(TDMSys &sys, TdmSystemWin &systemWin, ShellServices &services,
                                    QWidget *parent = nullptr);
    // Opens an address in the desktop's browser (tests replace it).
    static std::function<void(const QUrl &)> OpenUrl;
};

} // namespace quellix
