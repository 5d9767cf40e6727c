#pragma once

namespace quellix {

class FunctionRegistry;

// The function numbers of suppliers, products, stock bills, transfers and the
// stock reports, declared with the dispatcher at start-up.
// A number whose window is not built yet answers "功能尚未提供"; StockForms
// registers the openers of those that are.
class StockFunctions
{
public:
    StockFunctions() = delete;
    static void Register(FunctionRegistry &registry);
};

} // namespace quellix
