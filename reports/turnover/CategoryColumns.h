#pragma once

#include <functional>

#include "StatisticsCategories.h"

#include <QList>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <vector>

namespace quellix {

// A column a sheet makes at run time: its field, its banded title ("A|B|C")
// and whether it holds a count ("#") or money ("#.##").
struct RunColumn
{
    QString field;
    QString title;
    bool count = false;
};

// One group of run-time columns: the item kind (or statistics category)
// it stands for, the position of its first column in the run-time columns,
// whether it totals a category and whether its figures add to the
// category's subtotal.
struct FieldGroup
{
    int itemKind = 0;
    int fieldIndex = 0;
    bool categoryTotal = false;
    bool inSum = false;
};

struct RunColumns
{
    QList<RunColumn> columns;
    std::vector<FieldGroup> groups;
};

// The sheets that total under the statistics categories.
enum class CategorySheet
{
    EmployeeDays,    // one employee's days of a month
    EmployeeSummary, // every employee's turnover and commission
    ShopDays         // the shop's days of a month
};

// The display switches of the summaries: categories shown (the employee
// days always show them), each kind split by designation (the employee
// summary only), a statistics category only as its total.
struct CategorySwitches
{
    bool categories = true;
    bool splitDesignation = false;
    bool onlyTotal = false;
};

// Builds a sheet's category columns: under the statistics categories when
// any item kind is grouped, else under the plain service and product item
// kinds. A switch that turns the categories off makes no column at all
// rather than columns left empty.
// `step` hears how many rows of the category list are done.
RunColumns BuildCategoryColumns(CategorySheet sheet, const std::vector<CategoryLink> &links,
                                const PickList &serviceKinds, const PickList &productKinds,
                                const CategorySwitches &switches, const std::function<void(int done)> &step = {});

} // namespace quellix

namespace quellix {

class TurnoverFigures;

// Fills one row's category cells (the run-time columns start at
// `firstField` of the row) with an employee's figures over a period,
// walking the groups in order: a kind writes its own figures and adds to
// its category's subtotal when in the sum; a category total writes the
// subtotal (or, with `onlyTotal`, the category's own figures) and starts a
// new one. Nothing at or below 0 is written.
void FillEmployeeCategoryCells(TurnoverFigures &figures, QVariantList &row, int firstField, const RunColumns &columns,
                               int employeeId, const QDateTime &start, const QDateTime &end, int billRange,
                               const CategorySwitches &switches);

} // namespace quellix
