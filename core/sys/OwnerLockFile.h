#pragma once

#include <QString>

#include <functional>

namespace quellix {

// A program's mark in a folder that other programs sharing the folder (the
// workstations of one shop file) can check for life: a lock file named
// `<prefix><name>.owner` that this program holds locked while it runs. The
// system lets the lock go the moment the program ends, however it ends, so a
// mark whose lock can be taken names a program that is gone. A missing mark
// tells nothing: it was never written (an earlier version's work carries no
// name) or somebody removed it while its program runs on.
class OwnerLockFile
{
public:
    // What a look at a program's mark can tell.
    enum Life {
        Alive,   // its program holds its mark: it still runs
        Gone,    // its mark is there and nobody holds it: the program ended
        Unknown, // no mark to look at (or no name): its program may still run
    };

    // This program's name for `prefix` in `folder`, made and locked on first
    // use and held until the program ends. A mark removed meanwhile is made
    // again under the same name, so a live program never goes without one
    // for long. `failure` ("...：%1") is raised with the system's reason when
    // the mark cannot be made.
    static QString ownName(const QString &folder, const QString &prefix, const QString &failure);
    static Life life(const QString &folder, const QString &prefix, const QString &name);
    // Removes the marks of `prefix` whose programs are gone, except those
    // `named` answers true for (work still carries their name): such a mark
    // stays until its work is taken, so a missing mark never means "gone".
    // `named` is asked while the gone mark is held, not before: a program
    // that put its name on work and died a moment later is seen with it.
    static void sweep(const QString &folder, const QString &prefix, const std::function<bool(const QString &)> &named);
};

} // namespace quellix
