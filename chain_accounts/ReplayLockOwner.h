#pragma once

#include <QString>

namespace quellix {

// Who sends a batch of queued card calls: this program, as a name another
// workstation sharing the shop file can check for life. The name is a lock
// file beside the shop file that this program holds locked while it runs;
// the system lets the lock go the moment the program ends, however it ends,
// so a lock that can be taken names a program that is gone, and the batch it
// was sending is another running workstation's to finish.
class ReplayLockOwner
{
public:
    // This program's name for the shop file in `folder`, made and locked on
    // first use and held until the program ends.
    static QString ownName(const QString &folder);
    // Whether the program `name` still runs; a batch locked with no name (by
    // an earlier version) has none that runs.
    static bool alive(const QString &folder, const QString &name);
};

} // namespace quellix
