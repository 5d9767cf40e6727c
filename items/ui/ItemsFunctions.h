#pragma once

namespace quellix {

class FunctionRegistry;

// The function numbers of service items, their kinds, operations, calculation
// modes and prices, declared with the dispatcher at start-up.
// ItemsForms gives the built forms their openers; a number without one
// answers "功能尚未提供".
class ItemsFunctions
{
public:
    ItemsFunctions() = delete;
    static void Register(FunctionRegistry &registry);
};

} // namespace quellix
