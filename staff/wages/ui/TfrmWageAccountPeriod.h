#pragma once

#include <QDate>
#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace quellix {

// "设置启用月份": the year and month wages start from.
class TfrmWageAccountPeriod : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmWageAccountPeriod(QWidget *parent = nullptr);

    // Presets the fields (today's year and month when either is 0 or less)
    // and hands the chosen ones back on OK; the modal result.
    static int Execute(int &year, int &month, const QDate &today, QWidget *parent = nullptr);

    QSpinBox *edtYear;
    QComboBox *cbxMonth;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

} // namespace quellix
