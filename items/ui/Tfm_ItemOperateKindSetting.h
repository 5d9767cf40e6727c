#pragma once

#include "data_access/PickList.h"
#include "items/ItemOperateKindStore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

class ItemDefaultsPanel;

// The editor of operation kinds and their operations (left), and of the
// default kind of item categories and items (right). Read-only it refuses
// every change with its own text.
class Tfm_ItemOperateKindSetting : public QDialog
{
    Q_OBJECT

public:
    Tfm_ItemOperateKindSetting(ItemOperateKindStore &store, PickList categoriesOf3, PickList categoriesOf4,
                               PickList workRoles, bool readOnly, QWidget *parent = nullptr);
    ~Tfm_ItemOperateKindSetting() override;

    // Shows the editor modally; `itemsFollowCategory` goes in and out as the
    // state of the check box of the categories tab.
    static void ShowSetting(ItemOperateKindStore &store, PickList categoriesOf3, PickList categoriesOf4,
                            PickList workRoles, bool readOnly, bool &itemsFollowCategory, QWidget *parent = nullptr);

    void LoadForm();
    void Btn_AppendOperateKindClick();
    void Btn_DeleteCurrOperateKindClick();
    void Btn_Operate_AppendClick();
    void Btn_Operate_ModifyClick();
    void Btn_Operate_DeleteClick();
    void InitialiseDefaultsClick();
    int SelectedKindId() const;

    QLineEdit *Edit_OperateKindCode = nullptr;
    QLineEdit *Edit_OperateKindName = nullptr;
    QPushButton *Btn_AppendOperateKind = nullptr;
    QPushButton *Btn_DeleteCurrOperateKind = nullptr;
    QComboBox *ComboBox_OperateKind = nullptr;
    QTableWidget *DBGridEh_Operate = nullptr;
    QLineEdit *edtOpCode = nullptr;
    QLineEdit *edtOpName = nullptr;
    QLineEdit *edtOpRate = nullptr;
    QCheckBox *chkBeforeCost = nullptr;
    QComboBox *DBComboBoxEh_WorkRole = nullptr;
    QPushButton *Btn_Operate_Append = nullptr;
    QPushButton *Btn_Operate_Modify = nullptr;
    QPushButton *Btn_Operate_Delete = nullptr;
    ItemDefaultsPanel *panel = nullptr;
    QCheckBox *CheckBox_ItemInheritedCate = nullptr;

protected:
    void done(int result) override;

private:
    enum class OpState { Browse, Adding, Editing };
    void guarded(const std::function<void()> &command);
    void fillKinds(int selectId);
    void showOperations();
    void showCurrentOperation();
    void setOpState(OpState state);

    ItemOperateKindStore &m_store;
    PickList m_workRoles;
    bool m_readOnly;
    OpState m_opState = OpState::Browse;
    QList<ItemOperateKindStore::Operation> m_operations;
};

} // namespace quellix
