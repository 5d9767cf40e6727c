#include "ShellGlobals.h"

#include "ShellNeighboursPending.h"

#include <QCoreApplication>

namespace quellix {

ShellGlobals &ShellGlobals::instance()
{
    static ShellGlobals *globals = [] {
        auto *g = new ShellGlobals;
        g->Reset();
        return g;
    }();
    return *globals;
}

void ShellGlobals::Reset()
{
    *this = ShellGlobals();
    ShellNeighboursPending::Install(*this);
    Terminate = [] { QCoreApplication::exit(0); };
}

} // namespace quellix
