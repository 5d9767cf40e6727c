#pragma once

namespace quellix {

struct ShellServices;

// Stand-ins for the neighbours of the shell that are not built yet: the
// recalculation queue and the card-result right
// (start-up hands the main window's activation to the messages inbox and
// the full-sync question to the mirror). Each later module replaces its
// slot at start-up.
class ShellNeighboursPending
{
public:
    static void Install(ShellServices &services);
};

} // namespace quellix
