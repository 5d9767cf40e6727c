#pragma once

#include "StaffForms.h"

#include <QDialog>
#include <QVariantMap>

#include <memory>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quellix {

class CardEventOwner;
class EmployeeEnrollStore;
class EmployeeStore;
class TFram_EmployeeEnroll;

// "员工信息": one employee with his fingers for the time clock. The card
// number comes from the card reader while the editor is the active window.
// "应用(&A)" saves and, for a new employee, starts the next one at once.
class TfrmEmployeeEdit : public QDialog
{
    Q_OBJECT
public:
    enum Mode { ModeNew = 1, ModeEdit = 2, ModeSaved = 3 };

    // `presetJob`: the job a new employee starts in (0 none).
    TfrmEmployeeEdit(const StaffServices &services, int mode, int employeeId, int presetJob, QWidget *parent = nullptr);
    ~TfrmEmployeeEdit() override;

    // Fills the lists and opens the new or stored employee (the window's
    // show); false after "编辑时，未找到相应的数据对象！".
    bool Prepare();
    // Checks and stores; false when refused (shown in a "提示" box).
    bool Save();
    void BtnOKClick();
    void BtnApplyClick();
    // The card reader's event.
    void CardStatusChanged();

    int Mode() const { return m_mode; }
    int EmployeeId() const { return m_record.value(QStringLiteral("intID")).toInt(); }
    const QVariantMap &Record() const { return m_record; }
    TFram_EmployeeEnroll *EnrollFrame() const { return frmEnroll; }

    QLabel *lblHeadline = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QComboBox *cmbSex = nullptr;
    QDateEdit *edtBirthday = nullptr;
    QLineEdit *edtCardNO = nullptr;
    QDateEdit *edtWork = nullptr;
    QComboBox *cmbDept = nullptr;
    QComboBox *cmbJob = nullptr;
    QComboBox *cmbDiploma = nullptr;
    QLineEdit *edtNativePlace = nullptr;
    QDoubleSpinBox *edtBasePay = nullptr;
    QLineEdit *edtEmpCardCode = nullptr;
    QLineEdit *edtMobile = nullptr;
    QLineEdit *edtLinkTel = nullptr;
    QLineEdit *edtPostNO = nullptr;
    QLineEdit *edtQQ = nullptr;
    QLineEdit *edtEMail = nullptr;
    QLineEdit *edtAddress = nullptr;
    QGroupBox *pnlEnroll = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void done(int result) override;

private:
    void startNew();
    void showRecord();
    void collect();
    QWidget *fieldOf(const QString &column) const;

    StaffServices m_services;
    std::unique_ptr<EmployeeStore> m_store;
    std::unique_ptr<EmployeeEnrollStore> m_enrollStore;
    std::unique_ptr<CardEventOwner> m_cardOwner;
    TFram_EmployeeEnroll *frmEnroll = nullptr;
    QVariantMap m_record;
    int m_mode;
    int m_presetJob;
};

} // namespace quellix
