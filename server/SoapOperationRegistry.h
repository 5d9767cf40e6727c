#pragma once

#include "SoapCall.h"
#include "SoapResult.h"

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

namespace quellix {

// Every operation the stand-in server answers, by service and operation name.
// Each operation lives in its own file and registers itself there with a
// static Registration, so adding an operation never means editing a list.
class SoapOperationRegistry
{
public:
    using Handler = std::function<SoapResult(const SoapCall &)>;

    // The mark of an operation that only reads: it answers from a snapshot
    // beside the writes and never waits for the store's lock.
    struct Reads
    {
    };

    struct Registration
    {
        Registration(const char *service, const char *operation, Handler handler)
        {
            instance().add(QString::fromLatin1(service), QString::fromLatin1(operation), std::move(handler));
        }
        Registration(const char *service, const char *operation, Handler handler, Reads)
        {
            instance().add(QString::fromLatin1(service), QString::fromLatin1(operation), std::move(handler));
            instance().markReads(QString::fromLatin1(service), QString::fromLatin1(operation));
        }
    };

    static SoapOperationRegistry &instance();

    void add(const QString &service, const QString &operation, Handler handler);
    // nullptr when the service does not offer the operation.
    Handler find(const QString &service, const QString &operation) const;
    QStringList operations(const QString &service) const;
    // Every operation of every service, as (service, operation); the service
    // name without case.
    QList<QPair<QString, QString>> all() const;
    void markReads(const QString &service, const QString &operation);
    // The operations registered with the Reads mark, as all() names them.
    QList<QPair<QString, QString>> readOperations() const;

private:
    static QString key(const QString &service, const QString &operation);
    mutable std::mutex m_mutex;
    QHash<QString, Handler> m_handlers;
    QStringList m_reads;
};

} // namespace quellix
