#pragma once

namespace quellix {

class FunctionRegistry;
class TDMSys;

// The function numbers of commission settings and the commission and
// performance reports, declared with the dispatcher at start-up.
// Their forms are not built yet: the menu shows them and each answers
// "功能尚未提供" until its form is registered here.
class CommissionFunctions
{
public:
    CommissionFunctions() = delete;
    static void Register(FunctionRegistry &registry, TDMSys &sys);
};

} // namespace quellix
