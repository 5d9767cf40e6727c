/*
 * Declares the modal dialog in which one item is edited. The item list builds it on the stack,
 * sets its title, calls Prepare with mode, state, item id and default category, then runs exec and
 * loads its own rows again afterwards. The widgets are public pointers, null until they are set,
 * while the stores and the item's row are owned through unique_ptr and belong to this one dialog.
 */
#pragma once

#include "items/ui/ItemsForms.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace quellix {

class BaseDataStore;
class MemTable;
class ProductItemStore;
class SvrItemOperateStore;
class TFram_SvrItemOperate;

// One service item or product: its fields, for a service its steps, for a
// product the stock fields; it leads to the units' code tree and to the
// package inner items. A saved item is queued for upload.
class TfrmProductItemEdit : public QDialog
{
    Q_OBJECT

public:
    // The values start at 1, so a zero is no valid state. The list opens the dialog with stNew or
    // stEdit only.
    enum State { stNew = 1, stEdit = 2, stSaved = 3 };

    TfrmProductItemEdit(const ItemsServices &services, QWidget *parent = nullptr);
    // Declared without a body because the stores and MemTable are only forward-declared here:
    // unique_ptr cannot delete an incomplete type, so the definition must stand where those types
    // are complete.
    ~TfrmProductItemEdit() override;

    // The list's inputs; the caption is the list's. Loads the item.
    void Prepare(int mode, State state, int itemId, int defaultCategory);

    // "确定(&O)" / "应用(&A)": false when a check refused or saving failed.
    bool Save();
    void Apply();
    void PackageItems();
    void NewGlobalCode();
    void SetShowMore(bool on);

    State CurrentState() const { return m_state; }
    int ItemId() const { return m_itemId; }
    // Dereferences m_row without a check, and the reference is good only as long as the dialog
    // lives.
    MemTable &Row() { return *m_row; }

    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtShortCode = nullptr;
    QLabel *lblShortCodeWrong = nullptr;
    QComboBox *cbCategory = nullptr;
    QComboBox *cbUnit = nullptr;
    QLineEdit *edtOutPrice = nullptr;
    QLabel *lblCost = nullptr;
    QLineEdit *edtCost = nullptr;
    QCheckBox *chkCostPercent = nullptr;
    QLineEdit *edtGainRate = nullptr;
    QLineEdit *edtBarCode = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLineEdit *edtGlobalCode = nullptr;
    QPushButton *btnNewGlobalCode = nullptr;
    QWidget *pnlProduct = nullptr;
    QComboBox *cbSpec = nullptr;
    QComboBox *cbModel = nullptr;
    QLineEdit *edtLowerLimit = nullptr;
    QLineEdit *edtUpperLimit = nullptr;
    QComboBox *cbProducer = nullptr;
    QComboBox *cbProvider = nullptr;
    QLineEdit *edtProducingArea = nullptr;
    QComboBox *cbUnitUp = nullptr;
    QLineEdit *edtUnitChangeRate = nullptr;
    QCheckBox *chkNotSell = nullptr;
    QWidget *pnlNotes = nullptr;
    QToolButton *btnMore = nullptr;
    QWidget *pnlGain = nullptr;
    QComboBox *cbGainType = nullptr;
    QLineEdit *edtGainValue = nullptr;
    QLabel *lblGainUnit = nullptr;
    QComboBox *cbGainType_A = nullptr;
    QLineEdit *edtGainValue_A = nullptr;
    QLabel *lblGainUnit_A = nullptr;
    QGroupBox *grpSteps = nullptr;
    TFram_SvrItemOperate *frmSteps = nullptr;
    QPushButton *btnPackage = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLists();
    void fillUnits();
    void startNew();
    void loadItem();
    void fromRow();
    void toRow();
    void updateShortCode();
    void setUnitLabel(QComboBox *mode, QLabel *label);
    void setUnits();
    bool saveRow();

    ItemsServices m_services;
    // These members are destroyed before the QDialog base deletes the child widgets, so no child
    // may reach for a store or the row in its own destructor.
    std::unique_ptr<BaseDataStore> m_tree;
    std::unique_ptr<ProductItemStore> m_store;
    std::unique_ptr<SvrItemOperateStore> m_steps;
    std::unique_ptr<MemTable> m_row;
    int m_mode = 0;
    State m_state = stNew;
    State m_openedAs = stNew;
    int m_itemId = 0;
    // The list passes the category selected in its tree for a new item and 0 when it opens an
    // existing one.
    int m_defaultCategory = 0;
};

} // namespace quellix
