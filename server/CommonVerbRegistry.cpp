/*
 * Keeps one process-wide table of verb handlers, keyed by the lower-cased verb so that look-ups
 * ignore case. Verbs enter through add or addStreamed, and find and findStreamed hand out copies,
 * so a handler runs after the lock is released. One mutex guards the three containers, and
 * registering a verb again replaces its handler.
 */
#include "CommonVerbRegistry.h"

#include <stdexcept>

namespace quellix {

CommonVerbRegistry &CommonVerbRegistry::instance()
{
    static CommonVerbRegistry registry;
    return registry;
}

void CommonVerbRegistry::add(const QString &verb, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers.insert(verb.toLower(), std::move(handler));
}

void CommonVerbRegistry::addStreamed(const QString &verb, StreamHandler handler)
{
    add(verb, [handler](const SoapCall &call, const QString &args) {
        QString whole;
        const std::shared_ptr<ResultStream> stream = handler(call, args);
        // A write that reports false becomes an exception, so a text cut short is not returned as
        // a whole reply.
        if (!stream->write([&](const QString &piece) {
                whole += piece;
                return true;
            }))
            throw std::runtime_error("the reply could not be read whole");
        return whole;
    });
    // Locked only now because add() takes the same non-recursive mutex.
    std::lock_guard lock(m_mutex);
    m_streamed.insert(verb.toLower(), std::move(handler));
}

CommonVerbRegistry::StreamHandler CommonVerbRegistry::findStreamed(const QString &verb) const
{
    std::lock_guard lock(m_mutex);
    return m_streamed.value(verb.toLower());
}

CommonVerbRegistry::Handler CommonVerbRegistry::find(const QString &verb) const
{
    std::lock_guard lock(m_mutex);
    return m_handlers.value(verb.toLower());
}

QStringList CommonVerbRegistry::verbs() const
{
    std::lock_guard lock(m_mutex);
    return m_handlers.keys();
}

void CommonVerbRegistry::markReads(const QString &verb)
{
    std::lock_guard lock(m_mutex);
    m_reads << verb.toLower();
}

QStringList CommonVerbRegistry::readVerbs() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

} // namespace quellix
