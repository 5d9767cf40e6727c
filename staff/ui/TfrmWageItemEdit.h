#pragma once

#include "StaffForms.h"
#include "staff/WageItemStore.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quellix {

// "工资项目": one wage item. A new item takes its amount column of the wage
// sheet when it is first stored; "应用(&A)" saves and, for a new item, starts
// the next one at once.
class TfrmWageItemEdit : public QDialog
{
    Q_OBJECT
public:
    enum Mode { ModeNew = 1, ModeEdit = 2, ModeSaved = 3 };

    TfrmWageItemEdit(const StaffServices &services, int mode, int itemId, QWidget *parent = nullptr);
    ~TfrmWageItemEdit() override;

    // False after "编辑时，未找到相应的数据对象！".
    bool Prepare();
    // Checks and stores; false when refused (shown in a "提示" box).
    bool Save();
    void BtnOKClick();
    void BtnApplyClick();

    int Mode() const { return m_mode; }
    const WageItemStore::Item &Item() const { return m_item; }

    QLabel *lblNote = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QComboBox *cmbIsAdd = nullptr;
    QDoubleSpinBox *edtMoney = nullptr;
    QSpinBox *edtShowNo = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void startNew();
    void showItem();

    std::unique_ptr<WageItemStore> m_store;
    WageItemStore::Item m_item;
    int m_mode;
};

} // namespace quellix
