#pragma once

#include <QTableWidget>

#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QWidget;

namespace quellix {

// The grid pieces every commission editor builds the same way: the value
// grid that locks when the editor is read-only, and the pick list of jobs or
// employees with its job filter.
class EditorGridParts
{
public:
    EditorGridParts() = delete;

    // Stores a typed cell through `store`; the grid is redrawn either way,
    // so a refused value goes back to what is stored, and the refusal is
    // shown after it.
    static void StoreTyped(QWidget *owner, const std::function<void()> &store, const std::function<void()> &redraw);
    // A typed cell: nothing when empty, else its number; anything else is
    // refused with `refusal`.
    static std::optional<double> TypedNumber(const QString &text, const QString &refusal);
    // Typing starts an edit unless the editor is read-only.
    static void SetValuesEditable(QTableWidget *grid, bool readOnly);
    // A read-only list of whole rows with one chosen at a time.
    static QTableWidget *MakePickGrid(int columns, int minimumWidth, QWidget *parent);
    // "工种过滤" with its job box, shown on the employee page.
    struct JobFilter
    {
        QGroupBox *box = nullptr;
        QComboBox *jobs = nullptr;
    };
    static JobFilter MakeJobFilter(QWidget *parent);
    // One row per job or employee: the code carrying the id, then the name;
    // the first row chosen.
    template <typename Owners>
    static void FillOwners(QTableWidget *grid, bool employeePage, const Owners &owners)
    {
        grid->setRowCount(0);
        grid->setHorizontalHeaderLabels(
            {QStringLiteral("编号"), employeePage ? QStringLiteral("员工姓名") : QStringLiteral("工种名")});
        for (const auto &owner : owners) {
            const int row = grid->rowCount();
            grid->insertRow(row);
            auto *code = new QTableWidgetItem(owner.code);
            code->setData(Qt::UserRole, owner.id);
            grid->setItem(row, 0, code);
            grid->setItem(row, 1, new QTableWidgetItem(owner.name));
        }
        if (grid->rowCount() > 0)
            grid->setCurrentCell(0, 0);
    }
};

} // namespace quellix
