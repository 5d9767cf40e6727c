#include "CommonVerbRegistry.h"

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

} // namespace quellix
