#pragma once

#include <QString>

#include <memory>

namespace quellix {

// Who runs a settlement or a void: this program, as a name that another
// workstation sharing the shop file can check for life. The name is a lock
// file beside the journal that this program holds locked while it runs; the
// system lets the lock go the moment the program ends, however it ends, so a
// lock that can be taken names a program that is gone.
class SettleRunOwner
{
public:
    // This program's owner for the journal in `folder`, made and locked on
    // first use and held until the program ends.
    static QString ownName(const QString &folder);
    // Whether the program `name` still runs; a run left with no owner (by an
    // earlier version) has none that runs.
    static bool alive(const QString &folder, const QString &name);
    // Removes the marks of programs that are gone (they are left by every
    // program that ended, as a lock file outlives its lock).
    static void sweep(const QString &folder);

private:
    class Held;
};

} // namespace quellix
