#pragma once

#include <QString>
#include <QStringList>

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
    // What a look at an owner can tell.
    enum Life {
        Alive,   // its program holds its mark: it still runs
        Gone,    // its mark is there and nobody holds it: the program ended
        Unknown, // no mark to look at: a run of an earlier version (no owner
                 // written), or a mark somebody removed; its program may run
    };

    // This program's owner for the journal in `folder`, made and locked on
    // first use and held until the program ends. A mark removed meanwhile is
    // made again, so a live program's runs never go without one for long.
    static QString ownName(const QString &folder);
    static Life life(const QString &folder, const QString &name);
    // Removes the marks of programs that are gone, except those a run still
    // names: a run's mark stays until its run is taken, so a missing mark
    // always means "not known", never "gone".
    static void sweep(const QString &folder, const QStringList &named);

private:
    class Held;
};

} // namespace quellix
