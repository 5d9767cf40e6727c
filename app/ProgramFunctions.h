#pragma once

namespace quellix {

class CommonUiFunctions;
class FunctionRegistry;
class ICommonRemoteCall;
class TDMSys;
struct ShellServices;

// Asks every folder to declare its function numbers with the dispatcher.
// The one place that knows which folders there are: a new folder adds its
// line here; a new form of an existing folder is declared in that folder.
class ProgramFunctions
{
public:
    ProgramFunctions() = delete;
    static void Register(FunctionRegistry &registry, TDMSys &sys, ShellServices &services,
                         CommonUiFunctions &common, ICommonRemoteCall &remoteCall);
};

} // namespace quellix
