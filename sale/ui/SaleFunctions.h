#pragma once

namespace quellix {

class FunctionRegistry;
class TDMSys;

// The function numbers of the cashier, hand tags and work roles, the shop's
// own income and expenses and the bank-card terminal, declared with the
// dispatcher at start-up.
// Their forms are not built yet: the menu shows them and each answers
// "功能尚未提供" until its form is registered here.
class SaleFunctions
{
public:
    SaleFunctions() = delete;
    static void Register(FunctionRegistry &registry, TDMSys &sys);
};

} // namespace quellix
