/*
 * Builds, starts and removes the private PostgreSQL cluster that the tests share. The first
 * instance() call runs start(), which finds the server programs, creates the cluster, starts it on
 * a probed port and opens one named admin connection; exec() and scalar() then work through that
 * connection. A failed start leaves its reason in g_skipReason and is not tried again. A global
 * test environment destroys the server after the last test, which closes the connection, stops the
 * server and then deletes its folder.
 */
#include "PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVersionNumber>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace quellix::test {
namespace {

const QString kUser = QStringLiteral("fyndel");
const QString kAdmin = QStringLiteral("fyndel-pg-admin");
QString g_skipReason;

// pg_ctl on the path, else the newest of Debian's versioned folders.
QString serverBinFolder()
{
    // Links are resolved first, because start() looks for initdb in the same folder as the real
    // pg_ctl.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    if (!onPath.isEmpty())
        return QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath();
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString &v : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber n = QVersionNumber::fromString(v);
        // Versions compare by number, so 10 beats 9.6, which a text comparison would get wrong. A
        // folder whose name is no version gives a null number, which is never greater than
        // bestVersion, and is passed over.
        if (QFileInfo::exists(versions.filePath(v + QStringLiteral("/bin/pg_ctl"))) && n > bestVersion) {
            bestVersion = n;
            best = versions.filePath(v + QStringLiteral("/bin"));
        }
    }
    return best;
}

// A port nobody listens on once the probe is closed.
int freeLoopbackPort()
{
    // The temporary lives until the end of this expression, so the port is read before its
    // destructor closes the socket.
    return SilentListener().port();
}

std::unique_ptr<PostgresServer> g_server;
// Set before the attempt, so that after a failure later tests skip at once instead of running
// initdb again.
bool g_tried = false;

// Stops the server while the test program's application still runs.
class StopServer : public ::testing::Environment
{
public:
    void TearDown() override { g_server.reset(); }
};
// Registered during static initialisation, before the tests run. GoogleTest owns the object and
// deletes it, so nothing here may.
const ::testing::Environment *const g_stopServer = ::testing::AddGlobalTestEnvironment(new StopServer);

} // namespace

PostgresServer *PostgresServer::instance()
{
    if (!g_tried) {
        g_tried = true;
        // The constructor is private, so std::make_unique could not call it.
        g_server.reset(new PostgresServer);
        if (!g_server->start(&g_skipReason))
            g_server.reset();
    }
    return g_server.get();
}

QString PostgresServer::skipReason()
{
    return g_skipReason;
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, QString *output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (m_runAs.isEmpty()) {
        process.start(m_bin + u'/' + program, arguments);
    } else {
        // setpriv replaces itself with the program, so the exit code checked below is the
        // program's own. --init-groups gives it the account's supplementary groups in place of
        // root's.
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=") + m_runAs, QStringLiteral("--regid=") + m_runAs,
                                  QStringLiteral("--init-groups"), m_bin + u'/' + program}
                          + arguments);
    }
    // Two minutes is longer than the 90 seconds pg_ctl is given to start the server, so pg_ctl
    // reports its own timeout first.
    const bool finished = process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresServer::start(QString *reason)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *reason = QStringLiteral("the QPSQL driver is not installed");
        return false;
    }
    m_bin = serverBinFolder();
    if (m_bin.isEmpty() || !QFileInfo::exists(m_bin + QStringLiteral("/initdb"))) {
        *reason = QStringLiteral("the PostgreSQL server programs (initdb, pg_ctl) are not installed");
        return false;
    }
    // The server refuses to run as root; it then runs as the account the
    // server package made for it.
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/fyndel-pg-XXXXXX"));
    if (::geteuid() == 0) {
        const passwd *account = ::getpwnam("postgres");
        if (!account) {
            *reason = QStringLiteral("running as root and there is no postgres account to run the server as");
            return false;
        }
        m_runAs = QStringLiteral("postgres");
        // The temporary folder belongs to root and is open to its owner only, so without this
        // initdb, running as postgres, could not create data in it.
        if (::chown(m_dir->path().toLocal8Bit().constData(), account->pw_uid, account->pw_gid) != 0) {
            *reason = QStringLiteral("cannot hand the cluster's folder to postgres");
            return false;
        }
    }
    const QString data = m_dir->filePath(QStringLiteral("data"));
    QString output;
    // The C locale keeps the server's messages in English, which the "could not bind" check below
    // and the tests' message checks rely on. Trust log-in is why the connection strings carry no
    // password.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), kUser, QStringLiteral("-A"), QStringLiteral("trust"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             &output)) {
        // Missing programs only skip the tests, but programs that are present and fail also mark
        // the running test as failed.
        ADD_FAILURE() << "initdb failed: " << output.toStdString();
        *reason = QStringLiteral("initdb failed");
        return false;
    }
    // The server takes no port 0: it is handed one probed free, which
    // another program may take before the server binds it. The server then
    // says so in its log, and it is started again on another port.
    const QString log = m_dir->filePath(QStringLiteral("server.log"));
    for (int attempt = 1;; ++attempt) {
        m_port = freeLoopbackPort();
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                    .arg(m_port)
                                    .arg(m_dir->path());
        // -w returns only once the server accepts connections, so the log-in below can follow
        // directly. -l fills the log that is searched after a failure.
        if (run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), data, QStringLiteral("-l"), log, QStringLiteral("-o"), options, QStringLiteral("-w"),
                 QStringLiteral("-t"), QStringLiteral("90"), QStringLiteral("start")},
                &output))
            break;
        QFile logFile(log);
        const bool portTaken = logFile.open(QIODevice::ReadOnly) && logFile.readAll().contains("could not bind");
        // Only a taken port is worth another try, and the fifth attempt is the last; any other
        // cause ends the start at once.
        if (!portTaken || attempt == 5) {
            ADD_FAILURE() << "pg_ctl start failed: " << output.toStdString();
            *reason = QStringLiteral("the server did not start");
            return false;
        }
        // pg_ctl appends to an existing log, so an old bind message would make a later, different
        // failure look like a taken port.
        QFile::remove(log);
    }
    // Set before the log-in, so that the destructor stops the server even when the log-in fails.
    m_started = true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdmin);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(m_port);
    db.setDatabaseName(QStringLiteral("postgres"));
    db.setUserName(kUser);
    if (!db.open()) {
        ADD_FAILURE() << "cannot log in: " << db.lastError().text().toStdString();
        *reason = QStringLiteral("cannot log in to the test server");
        return false;
    }
    return true;
}

PostgresServer::~PostgresServer()
{
    // The connection is missing when start() failed early. Otherwise it is closed before the
    // server goes down; false keeps database() from opening it again.
    if (QSqlDatabase::contains(kAdmin)) {
        QSqlDatabase::database(kAdmin, false).close();
        QSqlDatabase::removeDatabase(kAdmin);
    }
    // Immediate mode does not wait for open sessions, and -w waits until the server is gone. That
    // has to come before m_dir, destroyed after this body, deletes the folder.
    if (m_started)
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
            nullptr);
}

QString PostgresServer::connectionString(const QString &extra) const
{
    return QStringLiteral("Provider=PostgreSQL OLE DB Provider;Data Source=127.0.0.1:%1;Location=postgres;User ID=%2;%3")
        .arg(m_port)
        .arg(kUser, extra);
}

void PostgresServer::exec(const QString &sql) const
{
    QSqlQuery query(QSqlDatabase::database(kAdmin, false));
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
}

// Returns the first column of the first row as text, so a count of three is "3". A failed or empty
// query fails the test and gives an empty string.
QString PostgresServer::scalar(const QString &sql) const
{
    QSqlQuery query(QSqlDatabase::database(kAdmin, false));
    EXPECT_TRUE(query.exec(sql) && query.next()) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    return query.value(0).toString();
}

SilentListener::SilentListener()
{
    // The kernel completes the handshake for a listening socket; nobody ever
    // reads or answers, as a hung server would behave.
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in address is still 0, which lets the kernel choose a free one, and getsockname()
    // reads the choice back. If a step fails, the rest are skipped and m_port stays 0.
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(m_fd, 16) == 0
        && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace quellix::test
