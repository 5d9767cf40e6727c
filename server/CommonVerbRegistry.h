#pragma once

#include "SoapCall.h"
#include "SoapResult.h"

#include <QHash>
#include <QStringList>
#include <QString>

#include <functional>
#include <mutex>

namespace quellix {

// The verbs of the generic call (CommonRemoteCall) that the stand-in answers
// with logic of its own, by verb without case. Each verb lives in its own
// file and registers itself with a static Registration. A reply stored under
// "CommonRemoteCall.<verb>" still wins, so a test can script any verb.
class CommonVerbRegistry
{
public:
    // The call (its shop session and server) and the verb's parameter string;
    // answers the reply document's text.
    using Handler = std::function<QString(const SoapCall &call, const QString &args)>;
    // A verb whose reply is too big to build whole: the stream writes it as
    // it goes out (its checks and refusals come before, as the handler's).
    using StreamHandler = std::function<std::shared_ptr<ResultStream>(const SoapCall &call, const QString &args)>;

    // The mark of a verb that only reads: it answers from a snapshot beside
    // the writes and never waits for the store's lock.
    struct Reads
    {
    };

    struct Registration
    {
        Registration(const char *verb, Handler handler)
        {
            instance().add(QString::fromLatin1(verb), std::move(handler));
        }
        Registration(const char *verb, Handler handler, Reads)
        {
            instance().add(QString::fromLatin1(verb), std::move(handler));
            instance().markReads(QString::fromLatin1(verb));
        }
        Registration(const char *verb, StreamHandler handler)
        {
            instance().addStreamed(QString::fromLatin1(verb), std::move(handler));
        }
    };

    static CommonVerbRegistry &instance();

    void add(const QString &verb, Handler handler);
    // Also answers find(verb) with the stream's whole text, for a caller
    // that wants it at once.
    void addStreamed(const QString &verb, StreamHandler handler);
    // nullptr when no file registered the verb.
    Handler find(const QString &verb) const;
    // nullptr unless the verb was registered as streamed.
    StreamHandler findStreamed(const QString &verb) const;
    // Every registered verb, as registered.
    QStringList verbs() const;
    void markReads(const QString &verb);
    // The verbs registered with the Reads mark, as registered.
    QStringList readVerbs() const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, Handler> m_handlers;
    QHash<QString, StreamHandler> m_streamed;
    QStringList m_reads;
};

} // namespace quellix
