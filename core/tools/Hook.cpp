/*
 * Keeps one process-wide set of the addresses of live entries, guarded by one mutex. An Entry adds
 * itself when constructed and removes itself when destroyed; Live copies the set's state into
 * plain values, and Unset filters that copy after the lock is released.
 */
#include "Hook.h"

#include <QMutex>
#include <QMutexLocker>

#include <unordered_set>

namespace quellix {

namespace {

// Hooks are made and dropped on worker threads too (a worker's data module).
QMutex &registryLock()
{
    // Built on first use, so a hook constructed during static initialisation finds it ready.
    static QMutex lock;
    return lock;
}

std::unordered_set<const HookRegistry::Entry *> &entries()
{
    static std::unordered_set<const HookRegistry::Entry *> all;
    return all;
}

} // namespace

HookRegistry::Entry::Entry(const char *name, HookUse use, const void *hook, IsSet isSet)
    : m_name(name), m_use(use), m_hook(hook), m_isSet(isSet)
{
    const QMutexLocker locked(&registryLock());
    entries().insert(this);
}

HookRegistry::Entry::~Entry()
{
    const QMutexLocker locked(&registryLock());
    entries().erase(this);
}

QList<LiveHook> HookRegistry::Live()
{
    const QMutexLocker locked(&registryLock());
    QList<LiveHook> live;
    // An entry can't disappear during this walk, because its destructor waits for the same lock.
    for (const Entry *e : entries())
        live.append({QString::fromLatin1(e->name()), e->set(), e->use()});
    return live;
}

QStringList HookRegistry::Unset()
{
    QStringList unset;
    for (const LiveHook &h : Live())
        if (h.use == HookUse::Wired && !h.set && !unset.contains(h.name))
            unset.append(h.name);
    unset.sort();
    return unset;
}

} // namespace quellix
