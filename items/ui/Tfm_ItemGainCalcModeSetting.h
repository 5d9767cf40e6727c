#pragma once

#include "data_access/PickList.h"
#include "items/ItemGainCalcModeStore.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quellix {

class IRunContext;
class ItemDefaultsPanel;

// The editor of commission calculation modes and their switches (left), and
// of the mode of item categories and items (right). Read-only refuses
// adding, deleting and initialising and locks the right grid; the switches
// of an existing mode stay editable.
class Tfm_ItemGainCalcModeSetting : public QDialog
{
    Q_OBJECT

public:
    // The run parameter behind the check box of the categories tab.

    // `runParams` keeps the categories tab's check box (none in a test).
    Tfm_ItemGainCalcModeSetting(ItemGainCalcModeStore &store, PickList categoriesOf3, PickList categoriesOf4,
                                IRunContext *runParams, bool readOnly, QWidget *parent = nullptr);
    ~Tfm_ItemGainCalcModeSetting() override;

    static void ShowSetting(ItemGainCalcModeStore &store, PickList categoriesOf3, PickList categoriesOf4,
                            IRunContext *runParams, bool readOnly, QWidget *parent = nullptr);
    static QString InheritParamName() { return QStringLiteral("GainCalcMode_ItemInheritedCate"); }

    void LoadForm();
    void AppendModeClick();
    void DeleteModeClick();
    void SaveParamsClick();
    void CancelParamsClick();
    void InitialiseDefaultsClick();
    int SelectedModeId() const;
    ItemGainCalcModeStore::Params ShownParams() const;
    bool Editing() const { return m_editing; }

    QLineEdit *edtNewCode = nullptr;
    QLineEdit *edtNewName = nullptr;
    QPushButton *btnAppendMode = nullptr;
    QPushButton *btnDeleteMode = nullptr;
    QComboBox *cbMode = nullptr;
    QGroupBox *grpParams = nullptr;
    QRadioButton *rbCalcGainCate1 = nullptr;
    QRadioButton *rbCalcGainCate2 = nullptr;
    QCheckBox *chkUseItemOperateRate = nullptr;
    QCheckBox *chkFixGainBeforeCost = nullptr;
    QCheckBox *chkBeforeCostGainInCost = nullptr;
    QCheckBox *chkCalcTurnoverHasItemCost = nullptr;
    QComboBox *cbGainCalcBaseMode = nullptr;
    QComboBox *cbCostCalcBaseMode = nullptr;
    QComboBox *cbTurnoverCalcBaseMode = nullptr;
    QComboBox *cbGainFactorMode = nullptr;
    QCheckBox *chkFixGainNotMultiAmount = nullptr;
    QPushButton *btnSaveParams = nullptr;
    QPushButton *btnCancelParams = nullptr;
    ItemDefaultsPanel *panel = nullptr;

private:
    void guarded(const std::function<void()> &command);
    void fillModes(int selectId);
    void showParams();
    void setEditing(bool editing);

    ItemGainCalcModeStore &m_store;
    IRunContext *m_runParams;
    bool m_readOnly;
    bool m_editing = false;
    bool m_showing = false;
};

} // namespace quellix
