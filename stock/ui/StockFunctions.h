#pragma once

namespace quellix {

class FunctionRegistry;

// The function numbers of suppliers, products, stock bills, transfers and the
// stock reports, declared with the dispatcher at start-up.
// Their forms are not built yet: the menu shows them and each answers
// "功能尚未提供" until its form is registered here.
class StockFunctions
{
public:
    StockFunctions() = delete;
    static void Register(FunctionRegistry &registry);
};

} // namespace quellix
