#pragma once

namespace quellix {

class FunctionRegistry;

// The function numbers of customers, their reminders and reports, and points
// with their gifts, declared with the dispatcher at start-up.
// Their forms are not built yet: the menu shows them and each answers
// "功能尚未提供" until its form is registered here.
class MembersFunctions
{
public:
    MembersFunctions() = delete;
    static void Register(FunctionRegistry &registry);
};

} // namespace quellix
