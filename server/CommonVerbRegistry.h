#pragma once

#include "SoapCall.h"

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

    struct Registration
    {
        Registration(const char *verb, Handler handler)
        {
            instance().add(QString::fromLatin1(verb), std::move(handler));
        }
    };

    static CommonVerbRegistry &instance();

    void add(const QString &verb, Handler handler);
    // nullptr when no file registered the verb.
    Handler find(const QString &verb) const;
    // Every registered verb, as registered.
    QStringList verbs() const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, Handler> m_handlers;
};

} // namespace quellix
