#pragma once

namespace quellix {

class FunctionRegistry;
class ICommonRemoteCall;
struct ShellServices;

// The shell's own function numbers, declared with the dispatcher at start-up
// like every other folder's: 701 users and rights, 101 the shop, 723 the
// online query platform and 901 "关于".
class ShellFunctions
{
public:
    ShellFunctions() = delete;
    // services carries the system and rights modules the user forms need; it
    // must outlive the dispatcher, as must the remote call the online query
    // asks its token with.
    static void Register(FunctionRegistry &registry, ShellServices &services, ICommonRemoteCall &remoteCall);
};

} // namespace quellix
