// quellix-server: the stand-in for the makers' web services, started by
// scripts/run beside the shop program. Serves until SIGINT or SIGTERM.
#include "server/CardNumbers.h"
#include "server/OlderFileUpgrade.h"
#include "server/OperatorCommands.h"
#include "server/ServerDiskFull.h"
#include "server/StandInServer.h"
#include "core/tools/ReplacingFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <malloc.h>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <pthread.h>

namespace {

// A secret an operator's command needs, one line of the standard input
// (typed without echo at a terminal), so that it never stands on the
// command line.
std::optional<QString> readSecret(const QString &prompt)
{
    const bool terminal = ::isatty(STDIN_FILENO);
    termios before{};
    if (terminal) {
        std::fprintf(stderr, "%s", qPrintable(prompt));
        std::fflush(stderr);
        if (::tcgetattr(STDIN_FILENO, &before) == 0) {
            termios quiet = before;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
        std::fprintf(stderr, "\n");
    }
    if (!read)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// Why the data folder takes no write, found by a real write there; empty
// when it takes one.
QString dataFolderRefusal(const QString &folder)
{
    using State = quellix::ReplacingFile::FolderState;
    switch (quellix::ReplacingFile::ProbeFolder(folder)) {
    case State::Writable:
        return {};
    case State::NoSpace:
        return QStringLiteral("the disk of the data folder %1 is full: free some space on it and start the server again")
            .arg(folder);
    case State::NoFileSlot:
        return QStringLiteral("no file can be made on the disk of the data folder %1 (it has space, but no file slot is "
                              "left): remove files that are not needed and start the server again")
            .arg(folder);
    case State::NoRight:
        return QStringLiteral("cannot write to the data folder %1").arg(folder);
    case State::Broken:
        break;
    }
    return QStringLiteral("the disk of the data folder %1 has a read or write error: check the disk and start the server again")
        .arg(folder);
}

} // namespace

int main(int argc, char **argv)
{
    // Block the stop signals before any thread starts, so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Few malloc arenas for the many workers: memory one worker freed serves
    // the next request of any other instead of staying with that worker.
    mallopt(M_ARENA_MAX, 4);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quellix-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in web services for Quellix"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (0: any free port)."), QStringLiteral("port"), QStringLiteral("8731"));
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the server's database."), QStringLiteral("folder"), QDir::currentPath() + QStringLiteral("/server-data"));
    QCommandLineOption nsOption(QStringLiteral("namespace"), QStringLiteral("XML namespace of the SOAP services."), QStringLiteral("uri"), QStringLiteral("http://tempuri.org/"));
    QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Address to bind (default 127.0.0.1)."), QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    QCommandLineOption idleOption(QStringLiteral("session-idle"),
                                  QStringLiteral("Seconds a shop's log-in lasts without calls (default 7200)."),
                                  QStringLiteral("seconds"), QString::number(quellix::ServerStore::DefaultSessionIdleSeconds));
    // The operator's commands, one option each; any of them makes this run
    // do them and exit instead of serving.
    std::vector<std::pair<const quellix::OperatorCommands::Command *, QCommandLineOption>> commandOptions;
    for (const auto &command : quellix::OperatorCommands::table()) {
        const QString description = QString::fromUtf8(command.description) + QStringLiteral(" Then exit.");
        commandOptions.emplace_back(&command, command.valueName
                                                  ? QCommandLineOption(QString::fromLatin1(command.option), description,
                                                                       QString::fromLatin1(command.valueName))
                                                  : QCommandLineOption(QString::fromLatin1(command.option), description));
    }
    QCommandLineOption newDataOption(QStringLiteral("new-data"),
                                     QStringLiteral("With --add-account, or to serve: the data folder is new, make it (a"
                                                    " missing folder is refused otherwise)."));
    parser.addOptions({portOption, dataOption, nsOption, hostOption, idleOption, newDataOption});
    for (const auto &[command, option] : commandOptions)
        parser.addOption(option);
    parser.process(app);

    // A command word without its dashes would start the server instead.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "quellix-server: unknown word %s (commands begin with --; quellix-server --help lists them)\n",
                     qPrintable(parser.positionalArguments().first()));
        return 2;
    }
    bool commandAsked = false;
    bool addsAccount = false;
    for (const auto &[command, option] : commandOptions) {
        if (parser.isSet(option)) {
            commandAsked = true;
            addsAccount = addsAccount || qstrcmp(command->option, "add-account") == 0;
        }
    }
    if (parser.isSet(newDataOption) && commandAsked && !addsAccount) {
        std::fprintf(stderr, "quellix-server: --new-data goes with --add-account or with serving only\n");
        return 2;
    }
    // A mistyped folder must not become a new, empty store that answers
    // "no such account" or makes an account nobody's server reads, nor
    // one served to shops that are then told their password is wrong.
    if (!QFileInfo(parser.value(dataOption)).isDir() && !parser.isSet(newDataOption)) {
        if (commandAsked)
            std::fprintf(stderr, "quellix-server: no data folder %s (--new-data --add-account <user> makes a new one)\n",
                         qPrintable(parser.value(dataOption)));
        else
            std::fprintf(stderr, "quellix-server: no data folder %s (--new-data makes a new one)\n",
                         qPrintable(parser.value(dataOption)));
        return 1;
    }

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
    options.logFile = QDir(options.dataDir).filePath(QStringLiteral("quellix-server.log"));
    options.logToOutput = true;
    // The request log is the tests' window on a server they run in their
    // own process; the program keeps only the last request, so strangers'
    // large arguments are never held after their answer.
    options.requestLogLimit = 1;
    options.requestLogBodyBytes = 4096;
    options.sessionIdleSeconds = parser.value(idleOption).toInt(&ok);
    if (!ok || options.sessionIdleSeconds <= 0) {
        std::fprintf(stderr, "quellix-server: bad session idle time %s\n", qPrintable(parser.value(idleOption)));
        return 2;
    }

    // Every connection is a descriptor: the server may open as many as the
    // system lets it, not the shell's smaller default.
    if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // The server's data (card passwords among it) is its owner's alone.
    ::umask(S_IRWXG | S_IRWXO);
    // A folder it cannot write is said plainly, before anything opens in it.
    if (!QDir().mkpath(options.dataDir)) {
        std::fprintf(stderr, "quellix-server: cannot write to the data folder %s\n", qPrintable(options.dataDir));
        return 1;
    }
    // A real write, not only a made file: a full disk still makes empty
    // files, and the store would fail at its first page in the database's words.
    if (const QString refused = dataFolderRefusal(options.dataDir); !refused.isEmpty()) {
        std::fprintf(stderr, "quellix-server: %s\n", qPrintable(refused));
        return 1;
    }

    std::unique_ptr<quellix::StandInServer> made;
    try {
        made = std::make_unique<quellix::StandInServer>(options);
    } catch (const std::exception &e) {
        // The disk may fill between the check and the store's opening.
        const QString cause = QString::fromLocal8Bit(e.what());
        if (const QString refused = dataFolderRefusal(options.dataDir);
            !refused.isEmpty() && quellix::ServerDiskFull::IsDiskFailure(cause)) {
            std::fprintf(stderr, "quellix-server: %s\n", qPrintable(refused));
            return 1;
        }
        std::fprintf(stderr, "quellix-server: cannot open the data folder %s: %s\n", qPrintable(options.dataDir), e.what());
        return 1;
    }
    quellix::StandInServer &server = *made;
    // An older file's first-use records are set aside before any command or
    // call could read them, and the operator is told what to record.
    // Pictures are kept under their names' one form before the older
    // file's records are matched to them.
    quellix::OlderFileUpgrade::keyPictures(server.store());
    for (const QString &line : quellix::OlderFileUpgrade::run(server.store()))
        server.log().line(line);
    // The serials' keys an older server made are made again by today's form.
    for (const QString &line : quellix::OlderFileUpgrade::reformSerials(server.store()))
        server.log().line(line);
    // Accounts of an older file whose names fold to one are held until the
    // operator settles them, and shops whose older key acts no more need a
    // key made: said at every start (and by --list).
    if (!commandAsked)
        for (const QString &line : server.store().heldAccounts() + quellix::CardNumbers::held(server.store())
                                       + quellix::OlderFileUpgrade::heldPictures(server.store())
                                       + quellix::OlderFileUpgrade::oldShopKeys(server.store()))
            server.log().line(line);
    // In the order the command line gives them: the passwords on the
    // standard input come in that order.
    QList<quellix::OperatorCommands::Asked> asked;
    QHash<const quellix::OperatorCommands::Command *, int> taken;
    for (const QString &word : QCoreApplication::arguments().mid(1)) {
        if (!word.startsWith(QLatin1Char('-')))
            continue;
        const QString name = word.mid(word.startsWith(QStringLiteral("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
        for (const auto &[command, option] : commandOptions) {
            if (!option.names().contains(name))
                continue;
            if (!command->valueName) {
                if (taken[command]++ == 0)
                    asked << quellix::OperatorCommands::Asked{command, QString()};
            } else {
                const QStringList values = parser.values(option);
                const int at = taken[command]++;
                if (at < values.size())
                    asked << quellix::OperatorCommands::Asked{command, values.at(at)};
            }
        }
    }
    if (!asked.isEmpty()) {
        QStringList said;
        auto end = quellix::OperatorCommands::End::Refused;
        try {
            end = quellix::OperatorCommands::runAll(server.store(), asked, readSecret, said);
        } catch (const std::exception &e) {
            // A file another program holds too long, a full disk: nothing was kept.
            std::fprintf(stderr, "quellix-server: cannot change the data file (%s); nothing was done\n", e.what());
            return 1;
        }
        std::fprintf(end == quellix::OperatorCommands::End::Done ? stdout : stderr, "%s\n", qPrintable(said.join(QLatin1Char('\n'))));
        return int(end);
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
