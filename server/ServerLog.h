#pragma once

#include <QHash>
#include <QString>

#include <mutex>

namespace quellix {

// The server's log for its operator: one line per event, with its time,
// appended to a file of the data folder and echoed on the server's output,
// so that an operator asked why a shop is refused finds the refusal (its
// time, the caller's address, the account), never a secret.
class ServerLog
{
public:
    ServerLog() = default;
    // file '' keeps no file; echo also writes each line to the standard error.
    ServerLog(QString file, bool echo) : m_file(std::move(file)), m_echo(echo) {}

    bool enabled() const { return !m_file.isEmpty() || m_echo; }
    void line(const QString &text);
    // A refusal of a caller at `address`: at most RefusalsPerMinute lines
    // for one address in a minute, then one line saying more were not
    // logged, so that a caller's flood of refused calls cannot fill the disk.
    void refusal(const QString &address, const QString &text);
    static constexpr int RefusalsPerMinute = 30;

private:
    QString m_file;
    bool m_echo = false;
    bool m_failed = false;
    std::mutex m_countMutex;
    qint64 m_minute = 0;
    QHash<QString, int> m_refusals; // this minute's, by address
    std::mutex m_mutex;
};

} // namespace quellix
