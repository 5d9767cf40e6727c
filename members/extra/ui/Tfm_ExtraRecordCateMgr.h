/*
 * Declares a modal dialog that works on a store of category records which it alone owns, while the
 * PickList of types is held as the dialog's own member. Callers either go through the static
 * Execute or construct the dialog themselves and call Init with a category id. The click handlers
 * are public, so code outside the class can drive them without the buttons.
 */
#pragma once

#include "data_access/PickList.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace quellix {

class ExtraRecordCateStore;
class ICommonRemoteCall;

// The category manager: picks, adds, saves and deletes the categories of one
// owner kind and edits their fields through the field dialog.
class Tfm_ExtraRecordCateMgr : public QDialog
{
    Q_OBJECT
public:
    Tfm_ExtraRecordCateMgr(ICommonRemoteCall &remote, int kind, std::function<QDateTime()> now, const PickList &types,
                           QWidget *parent = nullptr);
    // Must be defined where ExtraRecordCateStore is a complete type, because the unique_ptr to the
    // forward-declared class cannot be destroyed here.
    ~Tfm_ExtraRecordCateMgr() override;

    // Shows the manager modally on the category `cateId` (0 for none); true
    // when a category was saved or deleted.
    static bool Execute(QWidget *parent, int cateId, int kind, ICommonRemoteCall &remote, std::function<QDateTime()> now,
                        const PickList &types);

    void Init(int cateId);
    // The reference is valid only while the dialog lives, and nothing is checked before m_store is
    // dereferenced.
    ExtraRecordCateStore &Store() { return *m_store; }

    void NewCateClick();
    void DeleteCateClick();
    void SaveCateClick();
    void CancelChangesClick();
    void NewFieldClick();
    void EditFieldClick();
    void DeleteFieldClick();
    void MoveFieldClick(bool up);

protected:
    // Qt routes Escape and the window's close box through this virtual, so both ways out reach the
    // override.
    void reject() override;

private:
    void LoadCateSet(int cateId);
    void fillCateCombo();
    void showCate();
    void showFields();
    void UpdateButtons();
    void openFieldDialog();
    void putCate(const char *field, const QVariant &value);
    bool run(const std::function<void()> &work);
    void SaveCate();

    std::unique_ptr<ExtraRecordCateStore> m_store;
    PickList m_types;
    bool m_quiet = false;
    QComboBox *m_cateSet = nullptr;
    QLineEdit *m_newName = nullptr;
    QPushButton *m_btnNewCate = nullptr;
    QPushButton *m_btnDeleteCate = nullptr;
    QPushButton *m_btnSaveCate = nullptr;
    QPushButton *m_btnCancelChanges = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_createTime = nullptr;
    QSpinBox *m_width = nullptr;
    QSpinBox *m_height = nullptr;
    QSpinBox *m_columns = nullptr;
    QCheckBox *m_isGlobal = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_btnNewField = nullptr;
    QPushButton *m_btnEditField = nullptr;
    QPushButton *m_btnDeleteField = nullptr;
    QPushButton *m_btnUp = nullptr;
    QPushButton *m_btnDown = nullptr;
};

} // namespace quellix
