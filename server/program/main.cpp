// quellix-server: the stand-in for the makers' web services, started by
// scripts/run beside the shop program. Serves until SIGINT or SIGTERM.
#include "server/ChainScope.h"
#include "server/GuessLimiter.h"
#include "server/ShopSession.h"
#include "server/StandInServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <cstdio>
#include <pthread.h>

int main(int argc, char **argv)
{
    // Block the stop signals before any thread starts, so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quellix-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in web services for Quellix"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (0: any free port)."), QStringLiteral("port"), QStringLiteral("8731"));
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the server's database."), QStringLiteral("folder"), QDir::currentPath() + QStringLiteral("/server-data"));
    QCommandLineOption nsOption(QStringLiteral("namespace"), QStringLiteral("XML namespace of the SOAP services."), QStringLiteral("uri"), QStringLiteral("http://tempuri.org/"));
    QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Address to bind (default 127.0.0.1)."), QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    QCommandLineOption unlockOption(QStringLiteral("unlock-account"),
                                    QStringLiteral("Lift the lock that failed log-ins put on a shop's web account, then exit."),
                                    QStringLiteral("user"));
    QCommandLineOption idleOption(QStringLiteral("session-idle"),
                                  QStringLiteral("Seconds a shop's log-in lasts without calls (default 7200)."),
                                  QStringLiteral("seconds"), QString::number(quellix::ServerStore::DefaultSessionIdleSeconds));
    QCommandLineOption serialOption(QStringLiteral("assign-serial"),
                                    QStringLiteral("Give a machine's serial number to the chain of a shop's web account, then exit."),
                                    QStringLiteral("serial=user"));
    QCommandLineOption recordShopOption(QStringLiteral("record-shop"),
                                        QStringLiteral("Record a shop number as the shop of a web account, then exit."),
                                        QStringLiteral("user=number"));
    QCommandLineOption shopKeyOption(QStringLiteral("make-shop-key"),
                                     QStringLiteral("Make the key a shop sends its sale data and pictures with, show it once, then exit."),
                                     QStringLiteral("number"));
    parser.addOptions({portOption, dataOption, nsOption, hostOption, unlockOption, idleOption, serialOption, recordShopOption});
    parser.addOption(shopKeyOption);
    parser.process(app);

    bool ok = false;
    quellix::StandInServer::Options options;
    options.port = parser.value(portOption).toInt(&ok);
    if (!ok || options.port < 0 || options.port > 65535) {
        std::fprintf(stderr, "quellix-server: bad port %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    options.dataDir = parser.value(dataOption);
    options.nameSpace = parser.value(nsOption);
    options.host = parser.value(hostOption);
    options.sessionIdleSeconds = parser.value(idleOption).toInt(&ok);
    if (!ok || options.sessionIdleSeconds <= 0) {
        std::fprintf(stderr, "quellix-server: bad session idle time %s\n", qPrintable(parser.value(idleOption)));
        return 2;
    }

    // The server's data (card passwords among it) is its owner's alone.
    ::umask(S_IRWXG | S_IRWXO);
    // A folder it cannot write is said plainly, before anything opens in it.
    QTemporaryFile probe(options.dataDir + QStringLiteral("/.write-test-XXXXXX"));
    if (!QDir().mkpath(options.dataDir) || !probe.open()) {
        std::fprintf(stderr, "quellix-server: cannot write to the data folder %s\n", qPrintable(options.dataDir));
        return 1;
    }
    probe.remove();

    std::unique_ptr<quellix::StandInServer> made;
    try {
        made = std::make_unique<quellix::StandInServer>(options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quellix-server: cannot open the data folder %s: %s\n", qPrintable(options.dataDir), e.what());
        return 1;
    }
    quellix::StandInServer &server = *made;
    if (parser.isSet(unlockOption)) {
        const QString user = parser.value(unlockOption);
        // A mistyped name must not look like a lock lifted.
        if (!server.store().shopAccount(user)) {
            std::fprintf(stderr, "quellix-server: no such account %s\n", qPrintable(user));
            return 1;
        }
        quellix::GuessLimiter::lift(server.store(), quellix::GuessLimiter::Kind::WebAccount, user);
        std::printf("quellix-server: account %s unlocked\n", qPrintable(user));
        return 0;
    }
    if (parser.isSet(serialOption)) {
        const QString serial = parser.value(serialOption).section(QLatin1Char('='), 0, 0);
        const QString user = parser.value(serialOption).section(QLatin1Char('='), 1);
        if (!quellix::ShopSession::assignSerial(server.store(), serial, user)) {
            std::fprintf(stderr, "quellix-server: no such account %s or no serial\n", qPrintable(user));
            return 1;
        }
        std::printf("quellix-server: serial %s given to the chain of %s\n", qPrintable(serial), qPrintable(user));
        return 0;
    }
    if (parser.isSet(recordShopOption)) {
        // A chain's shop numbers are the ones its accounts are given here;
        // no shop takes one by naming it.
        const QString value = parser.value(recordShopOption);
        const QString user = value.section(QLatin1Char('='), 0, 0).trimmed();
        const qint64 shop = value.section(QLatin1Char('='), 1).trimmed().toLongLong(&ok);
        if (!ok || shop <= 0) {
            std::fprintf(stderr, "quellix-server: bad shop number in %s\n", qPrintable(value));
            return 2;
        }
        if (!server.store().shopAccount(user)) {
            std::fprintf(stderr, "quellix-server: no such account %s\n", qPrintable(user));
            return 1;
        }
        if (!quellix::ChainScope::assignShop(server.store(), shop, user)) {
            std::fprintf(stderr, "quellix-server: shop %lld is another account's\n", static_cast<long long>(shop));
            return 1;
        }
        std::printf("quellix-server: shop %lld recorded for %s\n", static_cast<long long>(shop), qPrintable(user));
        return 0;
    }
    if (parser.isSet(shopKeyOption)) {
        // The key is shown here once: the server keeps only its digest.
        const qint64 shop = parser.value(shopKeyOption).trimmed().toLongLong(&ok);
        if (!ok || shop <= 0) {
            std::fprintf(stderr, "quellix-server: bad shop number %s\n", qPrintable(parser.value(shopKeyOption)));
            return 2;
        }
        if (!quellix::ChainScope::isRecordedShop(server.store(), shop)) {
            std::fprintf(stderr, "quellix-server: shop %lld is no account's; record it first\n", static_cast<long long>(shop));
            return 1;
        }
        const QString key = quellix::ChainScope::makeShopKey(server.store(), shop);
        std::printf("quellix-server: key of shop %lld (shown only now): %s\n", static_cast<long long>(shop), qPrintable(key));
        return 0;
    }
    if (!server.start()) {
        std::fprintf(stderr, "quellix-server: cannot listen on %s\n", qPrintable(server.startError()));
        return 1;
    }
    std::printf("quellix-server: serving %s (data %s)\n", qPrintable(server.baseUrl()), qPrintable(options.dataDir));
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
