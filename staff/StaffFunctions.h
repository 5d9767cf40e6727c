#pragma once

namespace quellix {

class FunctionRegistry;

// The function numbers of units, departments, jobs, employees, wages and
// attendance, declared with the dispatcher at start-up.
// The employee list (201), the wage items (204) and the attendance screens
// are opened by StaffForms; the others answer "功能尚未提供" until their
// forms exist.
class StaffFunctions
{
public:
    StaffFunctions() = delete;
    static void Register(FunctionRegistry &registry);
};

} // namespace quellix
