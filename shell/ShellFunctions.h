#pragma once

namespace quellix {

class TdmSystemWin;

// The shell's own function numbers, registered with the dispatcher at
// start-up like every other folder's: 701 users and rights, 706 the manual
// backup, 712 the compaction, 713 the data clearing and 725 the check of
// the version server for a new release.
class ShellFunctions
{
public:
    ShellFunctions() = delete;
    static void Register(TdmSystemWin &systemWin);
};

} // namespace quellix
