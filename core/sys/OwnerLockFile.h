#pragma once

#include <QString>

namespace quellix {

// A program's mark in a folder that other programs sharing the folder (the
// workstations of one shop file) can check for life: a lock file named
// `<prefix><name>.owner` that this program holds locked while it runs. The
// system lets the lock go the moment the program ends, however it ends, so a
// lock that can be taken names a program that is gone.
class OwnerLockFile
{
public:
    // This program's name for `prefix` in `folder`, made and locked on first
    // use and held until the program ends. `failure` ("...：%1") is raised
    // with the system's reason when the mark cannot be made.
    static QString ownName(const QString &folder, const QString &prefix, const QString &failure);
    // Whether the program `name` still runs; no name has none that runs. A
    // gone program's mark is removed by the look that finds it gone.
    static bool alive(const QString &folder, const QString &prefix, const QString &name);
    // Removes the marks of programs that are gone (every program that ended
    // leaves one, as a lock file outlives its lock).
    static void sweep(const QString &folder, const QString &prefix);
};

} // namespace quellix
