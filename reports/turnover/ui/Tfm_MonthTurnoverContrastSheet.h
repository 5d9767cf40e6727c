#pragma once

#include "TurnoverSheetServices.h"

#include "core/data/SheetRows.h"
#include "reports/turnover/MonthContrastSheet.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabBar;

namespace quellix {

class SheetGrid;

// The month comparison sheets: "员工每月业绩对比表" (each employee, by job
// and item kind) and "项目种类月营业额比较表" (each item kind, by tab), the
// twelve months of a business year side by side.
class Tfm_MonthTurnoverContrastSheet : public QDialog
{
    Q_OBJECT
public:
    Tfm_MonthTurnoverContrastSheet(const TurnoverSheetServices &services, MonthContrastSheet::Kind kind,
                                   QWidget *parent = nullptr);

    static void Execute(const TurnoverSheetServices &services, MonthContrastSheet::Kind kind, QWidget *parent = nullptr);

    // "提取数据".
    void Extract();
    bool Extracted() const { return m_extracted; }
    std::vector<std::size_t> ShownRows() const;
    QString StatusText() const;

    QComboBox *YearBox() const { return m_year; }
    QComboBox *JobBox() const { return m_job; }
    QComboBox *ItemKindBox() const { return m_itemKind; }
    QTabBar *Tabs() const { return m_tabs; }
    SheetGrid *Grid() const { return m_grid; }
    QPushButton *ExtractButton() const { return m_extract; }
    QPushButton *ExportButton() const { return m_export; }

private:
    void reset();
    void show();

    TurnoverSheetServices m_s;
    MonthContrastSheet::Kind m_kind;
    SheetRows m_rows;
    // "导出表格" waits for the figures: a sheet of names with empty months
    // is nothing to hand on.
    bool m_extracted = false;
    QComboBox *m_year = nullptr;
    QComboBox *m_job = nullptr;
    QComboBox *m_itemKind = nullptr;
    QTabBar *m_tabs = nullptr;
    SheetGrid *m_grid = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_extract = nullptr;
    QPushButton *m_export = nullptr;
};

} // namespace quellix
