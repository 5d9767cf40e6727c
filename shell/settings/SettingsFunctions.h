#pragma once

namespace quellix {

class FunctionRegistry;
struct ShellServices;

// The settings' function numbers, declared with the dispatcher at start-up:
// 705 "系统运行参数" and 708 "数据初始化".
class SettingsFunctions
{
public:
    SettingsFunctions() = delete;
    // services must outlive the dispatcher; the settings form opens over
    // its `settings` neighbours.
    static void Register(FunctionRegistry &registry, ShellServices &services);
};

} // namespace quellix
