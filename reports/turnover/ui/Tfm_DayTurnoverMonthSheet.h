#pragma once

#include "TurnoverSheetServices.h"

#include "core/data/SheetRows.h"
#include "reports/turnover/ShopDaySheet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;

namespace quellix {

class SheetGrid;

// "每天营业对比表": the shop's business of every day of a month, with the
// shop's extra pay modes and a column group per statistics category (or
// plain item kind) while the categories are shown.
class Tfm_DayTurnoverMonthSheet : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_DayTurnoverMonthSheet(const TurnoverSheetServices &services, QWidget *parent = nullptr);

    static void Execute(const TurnoverSheetServices &services, QWidget *parent = nullptr);

    void Extract();
    void SetUpCategories();
    void Print();
    bool Extracted() const { return m_extracted; }
    const SheetRows &Rows() const { return m_rows; }

    QComboBox *MonthBox() const { return m_month; }
    QComboBox *BillRangeBox() const { return m_billRange; }
    QCheckBox *CategoriesSwitch() const { return m_p1; }
    QCheckBox *OnlyTotalSwitch() const { return m_p2; }
    SheetGrid *Grid() const { return m_grid; }
    QPushButton *ExtractButton() const { return m_extract; }

private:
    void buildColumns();
    void listDays();
    void setCommands();

    TurnoverSheetServices m_s;
    bool m_newStyle = false;
    QList<ExtraPayMode> m_extra;
    QList<RunColumn> m_fixed;
    RunColumns m_run;
    SheetRows m_rows;
    bool m_extracted = false;
    QComboBox *m_month = nullptr;
    QComboBox *m_billRange = nullptr;
    QCheckBox *m_p1 = nullptr;
    QCheckBox *m_p2 = nullptr;
    SheetGrid *m_grid = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_extract = nullptr;
    QPushButton *m_categories = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_print = nullptr;
};

} // namespace quellix
