#pragma once

#include <QList>
#include <QString>

namespace quellix {

// The function numbers of the main menu in menu order, with their captions
// and groups, and the rights named for single operations. The menu, the
// rights catalogue of the database and the tests all read this one list, so
// a number never means two things.
class FunctionCatalog
{
public:
    struct Entry
    {
        int id = 0;        // FunctionId; 0 for a separator
        QString caption;   // "-" for a separator
        int group = 0;     // the group's Tag (100 ... 800); 0 for the top-level "关于"
    };
    struct Group
    {
        int tag = 0;
        QString caption;
    };
    struct NamedRight
    {
        int id = 0;
        QString name;
    };

    // Top-level groups in menu order.
    static const QList<Group> &Groups();
    // Every leaf and separator in menu order (group by group, then 901).
    static const QList<Entry> &Entries();
    // Numbers the dispatcher opens although no menu item carries them.
    static QList<int> HiddenFunctions();
    // The group row of the rights catalogue holding the named rights, and the rights.
    static int NamedRightsGroup() { return 1000; }
    static const QList<NamedRight> &NamedRights();
    static QString Caption(int functionId);
};

} // namespace quellix
