#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace quellix {

class WagePeriods;

// "工资结转": the wizard that posts the current wage period and moves the
// current mark to the next one. Accepted once a period was posted.
class TfrmEmployeeWageAccount : public QDialog
{
    Q_OBJECT

public:
    // askStartMonth answers the start month when no period is current yet.
    TfrmEmployeeWageAccount(WagePeriods &periods, std::function<bool(int &year, int &month)> askStartMonth,
                            QWidget *parent = nullptr);

    // Makes a current period exist and shows it; without one, says so and
    // disables "结转". Runs once when the wizard is first shown.
    void FormShow();
    // "结转": asks, posts and shows the new current period.
    void btnAccountClick();

    QLineEdit *edtYear;
    QLineEdit *edtMonth;
    QPushButton *btnAccount;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The current period into the fields; false when there is none.
    bool showCurrent();

    WagePeriods &m_periods;
    std::function<bool(int &, int &)> m_askStartMonth;
    bool m_shown = false;
};

} // namespace quellix
