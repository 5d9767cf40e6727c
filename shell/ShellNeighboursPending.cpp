#include "ShellNeighboursPending.h"

#include "ShellServices.h"

namespace quellix {

void ShellNeighboursPending::Install(ShellServices &g)
{
    // Nothing is queued while the recalculation module is missing.
    g.RunQueueNow = [](int) {};
    g.SetCardResultRight = [](bool) {};
}

} // namespace quellix
