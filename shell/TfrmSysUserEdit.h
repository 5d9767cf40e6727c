#pragma once

#include "TDM_Model_SysUser.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

class TDMSys;
class TDMBasicDataPurview;

// The editor of one system user and his rights (saved through
// TDM_Model_SysUser, in one transaction), and (own-data mode) the
// screen on which the logged-in user changes his own password, question and
// answer. Passwords and answers are stored as hashes and never shown; the
// rights grid writes only the lines the user changed, so a read-only right
// nobody touched stays read-only. Enter and the Left/Right arrows move from
// field to field.
class TfrmSysUserEdit : public QDialog
{
    Q_OBJECT

public:
    enum Mode { ViewUser, NewUser, OwnData };

    TfrmSysUserEdit(TDMSys &sys, TDMBasicDataPurview &purview, TDM_Model_SysUser &users, Mode mode, int userId,
                    bool readOnly = false, QWidget *parent = nullptr);

    void BeginNewUser();
    void ProposeNewCode();
    void LoadPurviewGrid(int userId);
    // The first failing check is shown and false answered.
    bool CheckInput();
    void btnOKClick();
    void btnApplyClick();
    // Toggles the "允许使用" cell of a grid line.
    void ToggleRight(int row);
    int UserId() const { return m_userId; }
    bool Saved() const { return m_saved; }

    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtFullName = nullptr;
    QLineEdit *edtDescribe = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLineEdit *edtConfirm = nullptr;
    QLineEdit *edtQuestion = nullptr;
    QLineEdit *edtAnswer = nullptr;
    QComboBox *cboRole = nullptr;
    QTableWidget *grdPurview = nullptr;
    QCheckBox *chkShowCost = nullptr;
    QCheckBox *chkStoped = nullptr;
    QLabel *lblPurview = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadUser();
    void save();
    TDM_Model_SysUser::UserRecord collectRecord() const;
    // Every line of the rights grid, or only those changed since it was loaded.
    QList<TDM_Model_SysUser::RightMark> collectRights(bool changedOnly) const;
    void clearFields();

    TDMSys &m_sys;
    TDMBasicDataPurview &m_purview;
    TDM_Model_SysUser &m_users;
    Mode m_mode;
    int m_userId;
    bool m_readOnly;
    bool m_saved = false;
    bool m_hasAnswer = false;
    // The cell each right showed when the grid was loaded.
    QHash<int, QString> m_loadedMarks;
};

} // namespace quellix
