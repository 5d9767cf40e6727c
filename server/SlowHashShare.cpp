#include "SlowHashShare.h"

#include "SoapFaultError.h"

#include <QHash>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <utility>

namespace quellix {

namespace {

struct Waiter
{
    QString chain;
    int count = 1;
    bool granted = false;
};

std::mutex g_lock;
std::condition_variable g_granted;
int g_running = 0;
quint64 g_turn = 0;
std::list<Waiter *> g_waiters; // in the order they came
QHash<QString, int> &perChain()
{
    static QHash<QString, int> counts;
    return counts;
}
// When each chain was last given a place: the one given one longest ago
// goes first.
QHash<QString, quint64> &lastServed()
{
    static QHash<QString, quint64> turns;
    return turns;
}

bool fits(const QString &chain, int count)
{
    return g_running + count <= SlowHashShare::MaxAtOnce && perChain().value(chain) + count <= SlowHashShare::MaxPerChain;
}

void give(const QString &chain, int count)
{
    g_running += count;
    perChain()[chain] += count;
    lastServed()[chain] = ++g_turn;
}

// Gives free places to waiting requests, chain by chain in turn; called
// with the lock held.
void grantWaiting()
{
    bool gave = false;
    for (;;) {
        auto best = g_waiters.end();
        for (auto it = g_waiters.begin(); it != g_waiters.end(); ++it)
            if (fits((*it)->chain, (*it)->count)
                && (best == g_waiters.end() || lastServed().value((*it)->chain) < lastServed().value((*best)->chain)))
                best = it;
        if (best == g_waiters.end())
            break;
        give((*best)->chain, (*best)->count);
        (*best)->granted = true;
        g_waiters.erase(best);
        gave = true;
    }
    if (gave)
        g_granted.notify_all();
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
    grantWaiting();
}

std::optional<SlowHashShare::Place> SlowHashShare::take(const QString &chain, int count)
{
    std::lock_guard lock(g_lock);
    const QString key = chain.toLower();
    if (!g_waiters.empty() || !fits(key, count))
        return std::nullopt;
    give(key, count);
    return std::optional<Place>(std::in_place, key, count);
}

SlowHashShare::Place SlowHashShare::takeOrRefuse(const QString &chain, int count)
{
    std::unique_lock lock(g_lock);
    const QString key = chain.toLower();
    int waiting = 0;
    for (const Waiter *w : g_waiters)
        waiting += w->chain == key ? 1 : 0;
    if (waiting >= MaxWaitingPerChain)
        throw SoapFaultError(QStringLiteral("服务端忙，请稍后再试"));
    const int maxWait = perChain().value(key) > 0 ? BusyChainWaitMSec : MaxWaitMSec;
    Waiter me{key, count};
    g_waiters.push_back(&me);
    grantWaiting();
    if (!g_granted.wait_for(lock, std::chrono::milliseconds(maxWait), [&] { return me.granted; })) {
        g_waiters.remove(&me);
        throw SoapFaultError(QStringLiteral("服务端忙，请稍后再试"));
    }
    return Place(key, count);
}

int SlowHashShare::running()
{
    std::lock_guard lock(g_lock);
    return g_running;
}

} // namespace quellix
