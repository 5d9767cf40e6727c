#include "SlowHashShare.h"

#include "SoapFaultError.h"

#include <QHash>

#include <mutex>
#include <utility>

namespace quellix {

namespace {

std::mutex g_lock;
int g_running = 0;
QHash<QString, int> &perChain()
{
    static QHash<QString, int> counts;
    return counts;
}

} // namespace

SlowHashShare::Place::~Place()
{
    if (m_count == 0)
        return;
    std::lock_guard lock(g_lock);
    g_running -= m_count;
    if ((perChain()[m_chain] -= m_count) <= 0)
        perChain().remove(m_chain);
}

std::optional<SlowHashShare::Place> SlowHashShare::take(const QString &chain, int count)
{
    std::lock_guard lock(g_lock);
    const QString key = chain.toLower();
    if (g_running + count > MaxAtOnce || perChain().value(key) + count > MaxPerChain)
        return std::nullopt;
    g_running += count;
    perChain()[key] += count;
    return std::optional<Place>(std::in_place, key, count);
}

SlowHashShare::Place SlowHashShare::takeOrRefuse(const QString &chain, int count)
{
    std::optional<Place> place = take(chain, count);
    if (!place)
        throw SoapFaultError(QStringLiteral("服务端忙，请稍后再试"));
    return std::move(*place);
}

int SlowHashShare::running()
{
    std::lock_guard lock(g_lock);
    return g_running;
}

} // namespace quellix
