#pragma once

#include <QDialog>

class QLabel;
class QTableView;

namespace quellix {

class MemTableModel;
class TDM_Sale;

// The serving employees of one line of the old-style cashier ("服务员工"),
// shown beside the cashier without blocking it. Whatever was changed is
// saved when it closes.
class TfrmSaleEntryEmployee : public QDialog
{
    Q_OBJECT

public:
    enum EditState { Appended = 1, Edited = 2, Saved = 3 };

    explicit TfrmSaleEntryEmployee(TDM_Sale &sale, QWidget *parent = nullptr);
    ~TfrmSaleEntryEmployee() override;

    // 0 a service line, 1 a product line.
    void SetKind(int kind) { m_kind = kind; }
    // Opens the line's employees with a new empty row and shows the dialog.
    void ShowLine(int lineId, const QString &itemCode, const QString &itemName);

    void AddRow();
    void SaveRows();
    void DeleteRow();
    int State() const { return m_state; }
    QTableView *Grid() const { return m_grid; }
    int EmployeeColumn() const;
    QLabel *ItemLabel() const { return m_item; }
    QLabel *CountLabel() const { return m_count; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateCount();
    void runShown(const std::function<void()> &work);

    TDM_Sale &m_sale;
    MemTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_item = nullptr;
    QLabel *m_count = nullptr;
    int m_kind = 0;
    int m_state = Saved;
    bool m_closing = false;
};

} // namespace quellix
