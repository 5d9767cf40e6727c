#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quellix {

class TDMSys;
class TDMBasicDataPurview;
class TDM_Model_SysUser;

// The list of system users (function 701): add a user, open one with his
// rights, disable one. The two default users can be neither opened nor
// disabled, and the last listed user cannot be disabled. Opened read-only
// it lets the user look only.
class TfrmSysUser : public QDialog
{
    Q_OBJECT

public:
    TfrmSysUser(TDMSys &sys, TDMBasicDataPurview &purview, TDM_Model_SysUser &users, bool readOnly = false,
                QWidget *parent = nullptr);

    void LoadUsers();
    void btnViewClick();
    void btnAddClick();
    void btnStopClick();
    int CurrentUserId() const;
    bool ReadOnly() const { return m_readOnly; }

    QTableWidget *grdUsers = nullptr;
    QCheckBox *chkAll = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnView = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnEnroll = nullptr;
    // "指纹登记(&E)" of a user id; empty: not offered yet.
    std::function<void(int userId)> EnrollUser;
    QPushButton *btnQuit = nullptr;
    QLabel *lblStatus = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDMSys &m_sys;
    TDMBasicDataPurview &m_purview;
    TDM_Model_SysUser &m_users;
    bool m_readOnly;
};

} // namespace quellix
