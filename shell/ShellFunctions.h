#pragma once

namespace quellix {

class TdmSystemWin;

// The shell's own function numbers, registered with the dispatcher at
// start-up like every other folder's (701 users and rights).
class ShellFunctions
{
public:
    ShellFunctions() = delete;
    static void Register(TdmSystemWin &systemWin);
};

} // namespace quellix
