#pragma once

namespace quellix {

class ShellGlobals;

// Stand-ins for the neighbours of the shell that are not built yet: the
// recalculation queue, notifications, the client-access exchange, the
// semi-offline mirror, the manual upload form, the automatic backup, the program upgrader and the
// run parameters. Each later module replaces its slot at start-up.
class ShellNeighboursPending
{
public:
    static void Install(ShellGlobals &globals);
};

} // namespace quellix
