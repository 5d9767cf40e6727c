/*
 * Holds the one shared ShellGlobals, built and filled with its defaults on first use and never
 * deleted.
 */
#include "ShellGlobals.h"

#include "ShellNeighboursPending.h"
#include "Tdm_Common.h"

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

QString ShellGlobals::RunParam(const QString &name, const QString &defaultValue) const
{
    return common ? common->GetRunParam(name, defaultValue) : defaultValue;
}

void ShellGlobals::Reset()
{
    *this = ShellGlobals();
    // Must follow the assignment above, which empties every slot, Terminate included.
    ShellNeighboursPending::Install(*this);
    Terminate = [] { QCoreApplication::exit(0); };
}

} // namespace quellix
