#include "ServerLog.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>

namespace quellix {

void ServerLog::line(const QString &text)
{
    if (!enabled())
        return;
    QString clean = text;
    // One event, one line, whatever a caller put into the names it sent.
    for (QChar &c : clean)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    const QByteArray bytes =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + clean + QLatin1Char('\n')).toUtf8();
    std::lock_guard lock(m_mutex);
    if (m_echo) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    if (m_file.isEmpty())
        return;
    QFile file(m_file);
    // A log that cannot be written is said once on the output; serving goes on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (!m_failed)
            std::fprintf(stderr, "quellix-server: cannot write the log %s\n", qPrintable(m_file));
        m_failed = true;
    }
}

void ServerLog::refusal(const QString &address, const QString &text)
{
    if (!enabled())
        return;
    int count = 0;
    {
        std::lock_guard lock(m_countMutex);
        const qint64 minute = QDateTime::currentSecsSinceEpoch() / 60;
        if (minute != m_minute) {
            m_minute = minute;
            m_refusals.clear();
        }
        // The addresses of one minute are few unless someone floods from
        // many: then only the count of each is dropped, never a line allowed.
        if (m_refusals.size() > 4096 && !m_refusals.contains(address))
            return;
        count = ++m_refusals[address];
    }
    if (count <= RefusalsPerMinute)
        line(text);
    else if (count == RefusalsPerMinute + 1)
        line(QStringLiteral("refused %1: more refusals of this address in this minute are not logged").arg(address));
}

} // namespace quellix
