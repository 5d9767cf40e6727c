#include "ShellFixture.h"

#include "app/ProgramFunctions.h"

namespace quellix::test {
namespace {

// The shell's own tests see the menu as the program builds it: every
// folder's numbers.
const bool declared = [] {
    ShellHome::DeclareFunctions() = [](TdmSystemWin &win, TDMSys &sys, ShellServices &services,
                                       CommonUiFunctions &common, ICommonRemoteCall &remoteCall) {
        ProgramFunctions::Register(win, sys, services, common, remoteCall);
    };
    return true;
}();

} // namespace
} // namespace quellix::test
