#pragma once

namespace quellix {

class FunctionRegistry;

// The function numbers of the online platforms and the synchronisation with
// the chain's server, declared with the dispatcher at start-up.
// Their forms are not built yet: the menu shows them and each answers
// "功能尚未提供" until its form is registered here.
class RemoteUiFunctions
{
public:
    RemoteUiFunctions() = delete;
    static void Register(FunctionRegistry &registry);
};

} // namespace quellix
