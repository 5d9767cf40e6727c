#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class QLineEdit;
class QPushButton;

namespace quellix {

class IProtectPasswordStore;

class Tdm_OnlineBuy;

// The screen where the user checks the online protection password against
// the service, changes it with the bound phone and mailbox, or has it sent
// to them. The stored password changes only after the service agreed.
class Tfm_OnlineProtectPwdCheckChange : public QDialog
{
    Q_OBJECT

public:
    // `stored` keeps the protection password (config.ini, scrambled).
    Tfm_OnlineProtectPwdCheckChange(Tdm_OnlineBuy &onlineBuy, IProtectPasswordStore &stored, QWidget *parent = nullptr);
    ~Tfm_OnlineProtectPwdCheckChange() override;

    static void ShowOnlineProtectPwd(Tdm_OnlineBuy &onlineBuy, IProtectPasswordStore &stored, QWidget *parent = nullptr);

    void CheckClicked();
    void UpdateClicked();
    void SendToPhoneClicked();
    void SendToEmailClicked();

    QLineEdit *Edit_OldPassword;
    QLineEdit *Edit_NewPassword;
    QLineEdit *Edit_NewPassword2;
    QLineEdit *Edit_BindMobilePhone;
    QLineEdit *Edit_BindEmail;
    QTimer Timer_RefreshProtectInfo;

private:
    Tdm_OnlineBuy &m_onlineBuy;
    IProtectPasswordStore &m_stored;
};

} // namespace quellix
