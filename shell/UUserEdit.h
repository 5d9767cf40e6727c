#pragma once

class QWidget;

namespace quellix {

class TDMSys;
struct ShellServices;

// "修改密码": the logged-in user changes his own password, question and
// answer after proving the password he has.
class UUserEdit
{
public:
    UUserEdit() = delete;
    static void ShowUserEdit(TDMSys &sys, const ShellServices &services, QWidget *parent = nullptr);
};

} // namespace quellix
