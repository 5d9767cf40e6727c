#pragma once

namespace quellix {

class FunctionRegistry;

// The function numbers of the front-desk and business reports and the payment
// records, declared with the dispatcher at start-up.
// Their forms are not built yet: the menu shows them and each answers
// "功能尚未提供" until its form is registered here.
class ReportsFunctions
{
public:
    ReportsFunctions() = delete;
    static void Register(FunctionRegistry &registry);
};

} // namespace quellix
