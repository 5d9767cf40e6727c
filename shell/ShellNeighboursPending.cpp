#include "ShellNeighboursPending.h"

#include "ShellServices.h"
#include "core/tools/Exceptions.h"

namespace quellix {

void ShellNeighboursPending::Install(ShellServices &g)
{
    // Nothing is queued while the recalculation module is missing.
    g.RunQueueNow = [](int) {};
    g.AskServiceChargeDeduct = [] {};
    g.SetCardResultRight = [](bool) {};
    g.SetMainFormActive = [](bool) {};
    // Without the client-access exchange no server time ever arrives.
    g.ClientAccessState = [] { return 0; };
    g.PromptIntegrateSync = [] {};
    g.ShowManualUpload = [](QWidget *) { throw NotYetProvided(); };
    g.ShowOperationWizard = [] {};
    g.ClientAccessMessageCount = [] { return 0; };
}

} // namespace quellix
