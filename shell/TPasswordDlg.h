#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quellix {

class TDMSys;
struct ShellServices;

// The logged-in user's password, asked either to unlock the locked station
// (it cannot be dismissed; the only other way out ends the program) or to
// confirm who he is before he edits his own data.
class TPasswordDlg : public QDialog
{
    Q_OBJECT

public:
    enum Use { ConfirmUse, LockUse };
    TPasswordDlg(TDMSys &sys, const ShellServices &services, Use use, QWidget *parent = nullptr);

    QLabel *Label = nullptr;
    QLineEdit *Password = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *ExitBtn = nullptr;

    void OKBtnClick();
    void ExitBtnClick();
    bool MayClose() const { return m_mayClose; }
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TDMSys &m_sys;
    const ShellServices &m_services;
    Use m_use;
    bool m_mayClose = false;
};

} // namespace quellix
