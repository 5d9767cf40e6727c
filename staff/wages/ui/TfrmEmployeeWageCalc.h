#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace quellix {

class WagePeriods;

// "工资计算": shows the current period and asks before the wages of every
// employee are computed. "计算" accepts, "取消" rejects.
class TfrmEmployeeWageCalc : public QDialog
{
    Q_OBJECT

public:
    // askStartMonth answers the start month when no period is current yet.
    TfrmEmployeeWageCalc(WagePeriods &periods, std::function<bool(int &year, int &month)> askStartMonth,
                         QWidget *parent = nullptr);

    // Makes a current period exist and shows it; without one, says so and
    // disables "计算". Runs once when the dialog is first shown.
    void FormShow();
    // The period shown (0 before FormShow or without a current period).
    int year() const { return m_year; }
    int period() const { return m_period; }

    QLineEdit *edtYear;
    QLineEdit *edtPeriod;
    QPushButton *btnCalc;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    WagePeriods &m_periods;
    std::function<bool(int &, int &)> m_askStartMonth;
    int m_year = 0;
    int m_period = 0;
    bool m_shown = false;
};

} // namespace quellix
