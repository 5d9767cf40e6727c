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

using Clock = std::chrono::steady_clock;

struct Waiter
{
    QString chain;
    int count = 1;
    bool granted = false;
    bool refused = false; // its place in the waiting room went to a chain that does not flood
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
// When each chain was last answered busy.
QHash<QString, Clock::time_point> &lastBusy()
{
    static QHash<QString, Clock::time_point> times;
    return times;
}

bool flooding(const QString &chain)
{
    const auto it = lastBusy().constFind(chain);
    return it != lastBusy().cend() && Clock::now() - *it < std::chrono::milliseconds(SlowHashShare::FloodMemoryMSec);
}

[[noreturn]] void refuse(const QString &chain)
{
    lastBusy()[chain] = Clock::now();
    throw SoapFaultError(QStringLiteral("服务端忙，请稍后再试"));
}

bool fits(const QString &chain, int count)
{
    const int room = SlowHashShare::MaxAtOnce - (flooding(chain) ? SlowHashShare::QuietPlaces : 0);
    return g_running + count <= room && perChain().value(chain) + count <= SlowHashShare::MaxPerChain;
}

void give(const QString &chain, int count)
{
    g_running += count;
    perChain()[chain] += count;
    lastServed()[chain] = ++g_turn;
}

// Whether waiting request a goes before b: a chain that does not flood
// first, in the order they came; then flooding chains in turn.
bool before(const Waiter &a, const Waiter &b)
{
    const bool floodsA = flooding(a.chain), floodsB = flooding(b.chain);
    if (floodsA != floodsB)
        return !floodsA;
    return floodsA && lastServed().value(a.chain) < lastServed().value(b.chain);
}

// Gives free places to waiting requests in their turn; called with the
// lock held.
void grantWaiting()
{
    bool gave = false;
    for (;;) {
        auto best = g_waiters.end();
        for (auto it = g_waiters.begin(); it != g_waiters.end(); ++it)
            if (fits((*it)->chain, (*it)->count) && (best == g_waiters.end() || before(**it, **best)))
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

// Makes room in a full waiting room for a chain that does not flood: the
// newest waiting request of the flooding chain holding most goes. False
// when only chains that do not flood wait.
bool makeRoom()
{
    QHash<QString, int> held;
    for (const Waiter *w : g_waiters)
        ++held[w->chain];
    auto victim = g_waiters.end();
    int most = 0;
    for (auto it = g_waiters.begin(); it != g_waiters.end(); ++it) {
        if (!flooding((*it)->chain))
            continue;
        const int h = held.value((*it)->chain) + perChain().value((*it)->chain);
        if (h >= most) {
            most = h;
            victim = it;
        }
    }
    if (victim == g_waiters.end())
        return false;
    (*victim)->refused = true;
    g_waiters.erase(victim);
    g_granted.notify_all();
    return true;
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
    const bool floods = flooding(key);
    int waiting = 0;
    for (const Waiter *w : g_waiters)
        waiting += w->chain == key ? 1 : 0;
    if (waiting >= MaxWaitingPerChain)
        refuse(key);
    if (int(g_waiters.size()) >= MaxWaiting && (floods || !makeRoom()))
        refuse(key);
    Waiter me{key, count};
    g_waiters.push_back(&me);
    grantWaiting();
    // A chain hashing already asks for more at once: it waits as a flood does.
    const int maxWait = floods || perChain().value(key) > 0 ? BusyChainWaitMSec : MaxWaitMSec;
    if (!g_granted.wait_for(lock, std::chrono::milliseconds(maxWait), [&] { return me.granted || me.refused; }) || me.refused) {
        g_waiters.remove(&me);
        refuse(key);
    }
    return Place(key, count);
}

int SlowHashShare::running()
{
    std::lock_guard lock(g_lock);
    return g_running;
}

int SlowHashShare::waiting()
{
    std::lock_guard lock(g_lock);
    return int(g_waiters.size());
}

} // namespace quellix
