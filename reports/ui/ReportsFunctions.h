#pragma once

namespace quellix {

class FunctionRegistry;

// The function numbers of the front-desk and business reports and the payment
// records, declared with the dispatcher at start-up so the menu shows them in
// their places. Each folder that builds one registers its opener; one without
// an opener answers "功能尚未提供".
class ReportsFunctions
{
public:
    ReportsFunctions() = delete;
    static void Register(FunctionRegistry &registry);
};

} // namespace quellix
