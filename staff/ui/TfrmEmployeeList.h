#pragma once

#include "StaffForms.h"
#include "core/widgets/TfListFormBase.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QTableView;

namespace quellix {

class BaseDataStore;
class EmployeeEnrollStore;
class EmployeeStore;
class MemTable;
class MemTableModel;
class TFram_BaseDataTree;

// "员工信息": the shop's employees by job, with their status changes
// (probation, regular, left), deletion (the row stays, marked deleted) and
// the entry to the employee editor.
class TfrmEmployeeList : public TfListFormBase
{
    Q_OBJECT
public:
    TfrmEmployeeList(const StaffServices &services, QWidget *parent = nullptr);
    ~TfrmEmployeeList() override;

    // Loads the job tree and the list (the window's show).
    void Prepare();
    // Nothing is written: the write commands are hidden.
    void SetReadOnly(bool readOnly);

    void mnuNewClick();
    void mnuEditClick();
    void mnuDelClick();
    void mnuFindClick();
    // 0 probation, 1 regular, 2 left.
    void ChangeStatus(int status);
    void JobChanged();
    void AutoGenerateCodeClick(bool twoDigits);

    int CurrentEmployeeId() const;
    MemTable &List() { return *m_list; }
    void SelectEmployee(int employeeId);

    TFram_BaseDataTree *frmJobs = nullptr;
    QTableView *grdEmployees = nullptr;
    QCheckBox *chkTwoDigitCodes = nullptr;
    QAction *actNew = nullptr;
    QAction *actEdit = nullptr;
    QAction *actDelete = nullptr;
    QAction *actFind = nullptr;
    QAction *actTryUse = nullptr;
    QAction *actTurnNormal = nullptr;
    QAction *actDimission = nullptr;

    // For tests: the editor the list opens (mode, employee id, preset job).
    std::function<void(int mode, int employeeId, int presetJob)> OpenEditor;

private:
    void reload(int keepEmployeeId = -1);
    void openEditor(int mode, int employeeId, int presetJob);

    StaffServices m_services;
    std::unique_ptr<BaseDataStore> m_treeStore;
    std::unique_ptr<EmployeeStore> m_store;
    std::unique_ptr<EmployeeEnrollStore> m_enrollStore;
    std::unique_ptr<MemTable> m_list;
    MemTableModel *m_model = nullptr;
    int m_jobId = 0;
    QString m_condition;
    QVariantList m_conditionParams;
};

} // namespace quellix
