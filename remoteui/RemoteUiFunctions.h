#pragma once

#include "Tfm_SvrAccessStatus.h"

namespace quellix {

class FunctionRegistry;

// The function numbers of the online platforms and the synchronisation with
// the chain's server, declared with the dispatcher at start-up.
// The forms not built yet answer "功能尚未提供" until registered here; the
// server status screen (902) gets its opener once start-up has the modules
// it shows.
class RemoteUiFunctions
{
public:
    RemoteUiFunctions() = delete;
    static void Register(FunctionRegistry &registry);
    static void RegisterStatusScreen(FunctionRegistry &registry, const Tfm_SvrAccessStatus::Services &services);
};

} // namespace quellix
