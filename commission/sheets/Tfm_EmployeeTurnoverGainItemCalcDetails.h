#pragma once

#include "core/data/SheetRows.h"
#include "commission/TurnoverGainCalc.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;

namespace quellix {

class SheetGrid;
class Tdm_DAO;

// "员工业绩分段提成逐项目计算明细": every sale line and card operation of the
// last calculation with the band rule and the commission it got, filtered,
// sorted, printed and exported. It only reads.
class Tfm_EmployeeTurnoverGainItemCalcDetails : public QDialog
{
    Q_OBJECT
public:
    Tfm_EmployeeTurnoverGainItemCalcDetails(Tdm_DAO &dao, std::vector<TurnoverGainCalc::DetailLine> lines,
                                            const QString &employeeName, const QString &period,
                                            QWidget *parent = nullptr);

    static void Execute(Tdm_DAO &dao, const std::vector<TurnoverGainCalc::DetailLine> &lines,
                        const QString &employeeName, const QString &period, QWidget *parent = nullptr);

    // Rebuilds the shown rows from the filter controls.
    void ApplyFilter();
    void Print();
    QString StatusText() const;

    SheetGrid *Grid() const { return m_grid; }
    QTabBar *Tabs() const { return m_tabs; }
    QComboBox *CategoryBox() const { return m_category; }
    QComboBox *SpecifyBox() const { return m_specify; }
    QComboBox *DateBox() const { return m_date; }
    QComboBox *OrderBox() const { return m_order; }

private:
    void fillCategories();

    Tdm_DAO &m_dao;
    SheetRows m_rows;
    std::vector<TurnoverGainCalc::DetailLine> m_lines;
    QString m_employee;
    QString m_period;
    bool m_loading = true;

    QTabBar *m_tabs = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_specify = nullptr;
    QComboBox *m_date = nullptr;
    QComboBox *m_order = nullptr;
    SheetGrid *m_grid = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace quellix
