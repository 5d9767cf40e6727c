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

} // namespace quellix
