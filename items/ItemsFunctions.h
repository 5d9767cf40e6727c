#pragma once

namespace quellix {

class FunctionRegistry;

// The function numbers of service items, their kinds, operations, calculation
// modes and prices, declared with the dispatcher at start-up.
// Their forms are not built yet: the menu shows them and each answers
// "功能尚未提供" until its form is registered here.
class ItemsFunctions
{
public:
    ItemsFunctions() = delete;
    static void Register(FunctionRegistry &registry);
};

} // namespace quellix
