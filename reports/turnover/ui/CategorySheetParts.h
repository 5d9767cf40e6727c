#pragma once

#include "core/widgets/SheetGrid.h"
#include "reports/turnover/CategoryColumns.h"

#include <functional>

class QComboBox;
class QProgressBar;
class QWidget;

namespace quellix {

class StatisticsCategories;
class Tdm_DAO;

// What the sheets with category columns share: their grid columns, the
// grouping dialog and the filter lists.
namespace CategorySheetParts {

// The fixed columns with the run-time ones inserted after `insertAfter`.
QList<SheetGrid::Column> WithRunColumns(QList<SheetGrid::Column> fixed, int insertAfter, const RunColumns &run);
SheetGrid::Column CountColumn(const QString &field, const QString &title);
SheetGrid::Column MoneyColumn(const QString &field, const QString &title);

// "设置统计大类": true when the dialog changed the grouping.
bool SetUpCategories(StatisticsCategories &categories, QWidget *parent);

// The run-time columns over the current grouping and the active kinds,
// with the "初始进度" of `bar` (when given) stepping through the category list.
RunColumns Build(CategorySheet sheet, StatisticsCategories &categories, Tdm_DAO &dao, const CategorySwitches &s,
                 QProgressBar *bar = nullptr);

// "00000.全部" then the active jobs.
void FillJobs(QComboBox *box, Tdm_DAO &dao);
// The periods, the one of `now` chosen, else the first.
void FillPeriods(QComboBox *box, const QStringList &periods, const QString &now);
// "全部", then the two bill ranges by their captions.
void FillBillRanges(QComboBox *box, const QString &notCard, const QString &card);

// The hidden "计算进度" bar of an extraction.
QProgressBar *MakeProgress(QWidget *parent);
// Runs an extraction of `steps` steps with the bar shown and "取消" beside
// it; a failure is shown with its message. True when it ran to its end;
// false when it failed or was given up ("取消" or Escape), the rows then
// holding what was taken so far.
bool RunExtraction(QProgressBar *bar, int steps, QWidget *parent,
                   const std::function<void(const std::function<void(int done)> &step)> &work);

} // namespace CategorySheetParts

} // namespace quellix
