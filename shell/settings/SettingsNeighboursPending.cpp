#include "SettingsNeighboursPending.h"

#include "RuntimeParamServices.h"
#include "core/tools/Exceptions.h"

namespace quellix {

RuntimeParamServices::RuntimeParamServices() { SettingsNeighboursPending::Install(*this); }

void SettingsNeighboursPending::Install(RuntimeParamServices &g)
{
    // The back-calculation reads row 119 itself when it starts; until it
    // exists there is no flag in memory to set.
    g.SetBackCalcUploadItemTurnover = [](bool) {};
    g.ShowProtectPassword = [](QWidget *) { throw NotYetProvided(); };
}

} // namespace quellix
