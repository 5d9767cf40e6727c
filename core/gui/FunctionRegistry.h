#pragma once

#include "FunctionCall.h"

#include <QList>
#include <QString>

#include <functional>

namespace quellix {

// What a function opens: a form takes the read-only flag of right 2 and must
// then let nothing be written; a command has no form to hold the flag, so
// right 2 runs it as right 1 does, with all its messages.
enum class FunctionKind { Form, Command };

// One function number as its folder declares it: where it stands in the
// main menu, which right decides it, whether the queued recalculations run
// after it, and what it opens. A declared number without an opener is a
// function whose form is not built yet: the menu shows it and it answers
// "功能尚未提供".
struct FunctionEntry
{
    using Opener = std::function<bool(FunctionCall &call)>;

    FunctionEntry() = default;
    // A menu entry; the rules and the opener are set after.
    FunctionEntry(int id, QString caption, int group, int order, bool separatorBefore = false)
        : id(id), caption(std::move(caption)), group(group), order(order), separatorBefore(separatorBefore)
    {
    }

    int id = 0;
    QString caption;
    int group = 0;                  // the menu group's tag (100 ... 800); 0 for the top level
    int order = 0;                  // place within the group, smallest first
    bool separatorBefore = false;   // a separator line above the item
    bool inMenu = true;             // false: opened from forms only, never from the menu
    FunctionKind kind = FunctionKind::Form;
    Opener opener;
    // The number whose right decides; empty: the function's own.
    std::function<int()> rightOf;
    // Whether the queued recalculations run once the function returns; empty: never.
    std::function<bool(const FunctionCall &call)> recalculates;

    static bool Always(const FunctionCall &) { return true; }
};

// Where each folder declares its own function numbers at start-up and gives
// them their openers. Nothing central lists them: adding a form means
// declaring it in its own folder. The folders know the dispatcher only
// through this interface, never the main window's module.
class FunctionRegistry
{
public:
    virtual ~FunctionRegistry() = default;

    // A later declaration of the same number replaces the earlier one.
    virtual void Declare(FunctionEntry entry) = 0;
    // Gives a number its opener and kind, keeping what its folder declared
    // about it (a number nobody declared runs but is not in the menu).
    virtual void RegisterFunction(int functionId, FunctionEntry::Opener opener,
                                  FunctionKind kind = FunctionKind::Form) = 0;
    // Runs one function with the user's right checked; false with a message
    // when it ended with one.
    virtual bool RunFunction(int functionId, QString &message) = 0;

    void DeclareAll(const QList<FunctionEntry> &entries)
    {
        for (const FunctionEntry &e : entries)
            Declare(e);
    }
};

} // namespace quellix
