#pragma once

namespace quellix {

struct RuntimeParamServices;

// Stand-ins for the settings form's neighbours that are not built yet: the
// back-calculation and the online-protection screen (start-up hands the form
// the checkout SMS template editor). Each later module replaces its slot at
// start-up.
class SettingsNeighboursPending
{
public:
    static void Install(RuntimeParamServices &services);
};

} // namespace quellix
