#pragma once

#include "QueryCondition.h"

#include <QDialog>
#include <QModelIndex>

#include <memory>

class QPushButton;
class QTableView;

namespace quellix {

class MemTable;
class MemTableModel;

// "查找": the user puts a condition together from rows of logic, column,
// comparison and value over the visible columns of any list grid. The
// columns come from the grid, the comparisons from Query_SymbolDefine, and
// every value is bound, so a condition can be put into the caller's query
// as it is. The rows are handed back, so the next search starts from them.
class TfQueryListFind : public QDialog
{
    Q_OBJECT

public:
    enum Column { colLG = 0, colName = 1, colCompare = 2, colValue = 3, colKeyValue = 4 };

    // True when the user confirmed: condition and readable text are set and
    // rows receives a new table holding the rows as the user left them (the
    // one passed in, which may be null, is released). False changes nothing.
    static bool Execute(IQuerySource &source, QTableView *grid, TQueryCondition &condition,
                        std::unique_ptr<MemTable> &rows, QString &readable, QWidget *parent = nullptr);

    TfQueryListFind(IQuerySource &source, QWidget *parent = nullptr);
    ~TfQueryListFind() override;

    // The visible columns of a grid, in column order, with their indexes
    // among all of the grid's columns.
    static QList<TQueryColumn> ColumnsOf(const QTableView *grid);
    void LoadColumns(const QTableView *grid);
    void SetColumns(const QList<TQueryColumn> &columns);
    const QList<TQueryColumn> &Columns() const { return m_columns; }
    // The comparisons of a column's kind, for the row editor.
    QList<TQuerySymbol> SymbolsOf(TQueryDataType type, QString *defaultValue = nullptr);
    const QList<TQuerySymbol> &Symbols() const { return m_symbols; }
    const TQueryColumn *ColumnByKey(const QString &key) const;

    // Eleven empty rows.
    void ResetRows();
    void CopyRowsFrom(MemTable &rows);
    MemTable &Rows() { return *m_rows; }
    QTableView *ConditionGrid() const { return m_grid; }

    // "确定" builds the condition from the complete rows and closes.
    void Confirm();
    const TQueryCondition &Condition() const { return m_condition; }
    const QString &Readable() const { return m_readable; }

    // A change of a row's column empties its comparison, value and key and
    // proposes the comparison of the new column's kind.
    void NameChanged(int row);
    // Writes one field of a row (the editors and tests go through here).
    void SetRowValue(int row, int field, const QString &text);
    QString RowValue(int row, int field) const;

    QPushButton *btnInsert = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnDeleteAll = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetupConditionGrid();
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    bool rowBlank(int row) const;
    bool rowMayBeLeft(int row) const;
    void insertRow();
    void clearRow();

    IQuerySource &m_source;
    QList<TQueryColumn> m_columns;
    QList<TQuerySymbol> m_symbols;
    std::unique_ptr<MemTable> m_rows;
    MemTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    TQueryCondition m_condition;
    QString m_readable;
    bool m_rulesOn = false;
    bool m_reverting = false;
    bool m_shown = false;
};

} // namespace quellix
