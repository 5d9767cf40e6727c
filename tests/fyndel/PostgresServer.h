#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace quellix::test {

// A throw-away PostgreSQL cluster for this test program: initdb into a
// temporary folder, started on a free loopback port with password-less
// log-in, stopped and removed at exit. It installs nothing: where the
// server's programs are absent, tests skip with the reason.
class PostgresServer
{
public:
    // The one server of this test program, started on first use; null when
    // it cannot run here (see skipReason()).
    static PostgresServer *instance();
    static QString skipReason();

    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    int port() const { return m_port; }
    // An ADO-style string for the look-up, with `extra` appended.
    QString connectionString(const QString &extra = {}) const;
    // Runs statements as the cluster's owner, for fixtures and checks.
    void exec(const QString &sql) const;
    QString scalar(const QString &sql) const;

private:
    PostgresServer() = default;
    bool start(QString *reason);
    bool run(const QString &program, const QStringList &arguments, QString *output) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_runAs; // the account the server runs under when we are root
    int m_port = 0;
    bool m_started = false;
};

// A loopback port that accepts connections and never says a word.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace quellix::test
