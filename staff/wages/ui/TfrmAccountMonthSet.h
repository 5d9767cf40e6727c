#pragma once

#include "staff/wages/WagePeriods.h"

#include <QDialog>

class QAction;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace quellix {

// "设置": the day wage periods begin on, and the begin dates of the
// current period and the later ones. Rows are changed, never added or
// deleted; posted rows stay as they are.
class TfrmAccountMonthSet : public QDialog
{
    Q_OBJECT

public:
    TfrmAccountMonthSet(WagePeriods &periods, QWidget *parent = nullptr);
    ~TfrmAccountMonthSet() override;

    // The reset of the begin dates from the selected row on.
    void pmnuSetBeginDateClick();
    // The day field's value confirmed: every listed row's begin day, shown
    // in the list; "确定" writes it and the setting, "返回" drops it.
    void DBNEh_DayUpdateData();
    void BtnOkClick();

    QSpinBox *DBNEh_Day;
    QTableWidget *DBGridEh1;
    QAction *pmnuSetBeginDate;
    QPushButton *BtnOk;
    QPushButton *btnCancel;

private:
    void FormShow();
    void showRows();
    bool readEdits();
    bool dayInRange() const;

    WagePeriods &m_periods;
    QList<WagePeriod> m_rows;
    bool m_showing = false;
    int m_storedDay = 1;  // the setting as the dialog found it
    int m_appliedDay = 1; // the day the listed begin dates were last set on
};

} // namespace quellix
