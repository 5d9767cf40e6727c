#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace quellix {

// What an empty hook means. A wired hook is empty only when start-up forgot
// it: the window's button then does nothing, so the wiring check names it.
// A listener slot is empty whenever nobody owns the events (a card reader's
// insert event while no card window is open), and an optional command is
// empty where the window does not offer it (its button is not shown); the
// check passes over both.
enum class HookUse { Wired, Listener, Optional };

// One hook of a live object as the wiring check sees it.
struct LiveHook
{
    QString name;
    bool set = false;
    HookUse use = HookUse::Wired;
};

// The record of every hook alive in the process, so a check can ask which
// of them nobody filled after the program's own wiring ran.
class HookRegistry
{
public:
    static QList<LiveHook> Live();
    // The wired hooks alive now that are empty, by name, each name once.
    static QStringList Unset();

    class Entry
    {
    public:
        using IsSet = bool (*)(const void *);
        Entry(const char *name, HookUse use, const void *hook, IsSet isSet);
        ~Entry();
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;

        const char *name() const { return m_name; }
        HookUse use() const { return m_use; }
        bool set() const { return m_isSet(m_hook); }

    private:
        const char *m_name;
        HookUse m_use;
        const void *m_hook;
        IsSet m_isSet;
    };
};

// A callback slot of a window, frame or service that some other part of
// the program fills. It is a std::function in every use; being a Hook puts
// it on the process's record while its object lives.
template <typename Signature>
class Hook : public std::function<Signature>
{
public:
    using Function = std::function<Signature>;

    explicit Hook(const char *name, HookUse use = HookUse::Wired) : m_entry(name, use, this, &isSet) {}
    // The base copied as a function: std::function's own constructor from
    // any callable would take the hook itself and copy it again.
    Hook(const Hook &other)
        : Function(static_cast<const Function &>(other)), m_entry(other.m_entry.name(), other.m_entry.use(), this, &isSet) {}
    Hook &operator=(const Hook &other)
    {
        Function::operator=(static_cast<const Function &>(other));
        return *this;
    }
    Hook &operator=(std::nullptr_t)
    {
        Function::operator=(nullptr);
        return *this;
    }
    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, Hook> && std::is_assignable_v<Function &, F &&>)
    Hook &operator=(F &&f)
    {
        Function::operator=(std::forward<F>(f));
        return *this;
    }

    // The function itself, to keep aside or hand on. A hook given straight
    // to a std::function is wrapped whole, and an empty one then looks set.
    Function &function() { return *this; }
    const Function &function() const { return *this; }

private:
    static bool isSet(const void *hook) { return static_cast<bool>(*static_cast<const Hook *>(hook)); }

    HookRegistry::Entry m_entry;
};

} // namespace quellix
