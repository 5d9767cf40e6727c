/*
 * Keeps one process-wide table from service and operation to handler, filled by Registration
 * objects and searched by StandInServer. Storing and finding build the same joined key, which the
 * listings split back into two names. One mutex guards both the handlers and the read marks.
 */
#include "SoapOperationRegistry.h"

#include <QStringList>

namespace quellix {

SoapOperationRegistry &SoapOperationRegistry::instance()
{
    // Built on first use, so static Registrations in other source files can run in whatever order.
    static SoapOperationRegistry registry;
    return registry;
}

QString SoapOperationRegistry::key(const QString &service, const QString &operation)
{
    // Services are paths, which the web server compared without case; the
    // operation name is an XML element name and stays exact.
    return service.toLower() + QLatin1Char('/') + operation;
}

void SoapOperationRegistry::add(const QString &service, const QString &operation, Handler handler)
{
    std::lock_guard lock(m_mutex);
    // A later handler under the same key replaces the earlier one.
    m_handlers.insert(key(service, operation), std::move(handler));
}

SoapOperationRegistry::Handler SoapOperationRegistry::find(const QString &service, const QString &operation) const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the handler runs without this lock; an unknown key gives an empty
    // function.
    return m_handlers.value(key(service, operation));
}

QStringList SoapOperationRegistry::operations(const QString &service) const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    // The slash keeps WSMember from matching WSMemberCard's keys.
    const QString prefix = service.toLower() + QLatin1Char('/');
    for (auto it = m_handlers.cbegin(); it != m_handlers.cend(); ++it)
        if (it.key().startsWith(prefix))
            out << it.key().mid(prefix.size());
    // QHash iterates in no fixed order.
    out.sort();
    return out;
}

QList<QPair<QString, QString>> SoapOperationRegistry::all() const
{
    std::lock_guard lock(m_mutex);
    QList<QPair<QString, QString>> out;
    for (auto it = m_handlers.cbegin(); it != m_handlers.cend(); ++it) {
        // For wsbasic/Login3 the slash is at 7, giving wsbasic and Login3.
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        out.append({it.key().left(slash), it.key().mid(slash + 1)});
    }
    return out;
}

void SoapOperationRegistry::markReads(const QString &service, const QString &operation)
{
    std::lock_guard lock(m_mutex);
    // Marking an operation twice lists it twice.
    m_reads << key(service, operation);
}

QList<QPair<QString, QString>> SoapOperationRegistry::readOperations() const
{
    std::lock_guard lock(m_mutex);
    QList<QPair<QString, QString>> out;
    for (const QString &k : m_reads) {
        const qsizetype slash = k.indexOf(QLatin1Char('/'));
        out.append({k.left(slash), k.mid(slash + 1)});
    }
    return out;
}

} // namespace quellix
