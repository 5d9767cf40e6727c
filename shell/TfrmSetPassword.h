#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quellix {

class TDM_Model_SysUser;

// Sets a new password for one user: at the first log-in of a user who has
// none (no program ships a password) and after a right answer to the
// password hint. The new password is stored as a hash; nothing is shown back.
class TfrmSetPassword : public QDialog
{
    Q_OBJECT

public:
    TfrmSetPassword(TDM_Model_SysUser &users, int userId, const QString &userName, const QString &reason,
                    QWidget *parent = nullptr);

    // Shows the dialog; true when a new password was stored.
    static bool Execute(QWidget *parent, TDM_Model_SysUser &users, int userId, const QString &userName,
                        const QString &reason);

    QLineEdit *EdtNewPsw = nullptr;
    QLineEdit *EdtConfirmPsw = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnOKClick();

    TDM_Model_SysUser &m_users;
    int m_userId;
};

} // namespace quellix
