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
    // The day field's value confirmed: the setting and every row's begin day.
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

    WagePeriods &m_periods;
    QList<WagePeriod> m_rows;
    bool m_showing = false;
};

} // namespace quellix
