#pragma once

#include "stock/MaterialCompanyStore.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QTableView;
class QToolButton;
class QWidget;

namespace quellix {

class MemTable;
class MemTableModel;

// The suppliers in use, or those disabled ("供货商管理"): new, edit, delete,
// disable or enable, quick find and the filter dialog.
class TfrmMaterialCompanyList : public QDialog
{
    Q_OBJECT

public:
    TfrmMaterialCompanyList(MaterialCompanyStore &store, QWidget *parent = nullptr);
    ~TfrmMaterialCompanyList() override;
    static void Execute(MaterialCompanyStore &store, QWidget *parent = nullptr);

    void LoadList();
    void AddCompany();
    void EditCompany();
    void DeleteCompany();
    void ToggleStatus();
    void ShowDisabled(bool on);
    void QuickFind();
    void Filter();

    MemTable &Rows() { return *m_rows; }
    QTableView *grid() const { return m_grid; }
    // Opens the editor; tests replace it.
    std::function<void(int companyId)> OpenEditor;

    QToolButton *btnStatus = nullptr;
    QLineEdit *edtFindCode = nullptr;
    QLineEdit *edtFindName = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateStatusButton();
    void selectId(int id);

    MaterialCompanyStore &m_store;
    std::unique_ptr<MemTable> m_rows;
    MemTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QWidget *m_findPanel = nullptr;
    bool m_disabled = false;
    QString m_condition;
    QVariantList m_params;
};

} // namespace quellix
