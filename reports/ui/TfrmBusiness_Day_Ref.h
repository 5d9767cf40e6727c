#pragma once

#include <QDialog>

class QDateEdit;
class QPushButton;

namespace quellix {

class TDM_Business_Day;

// Refreshes every group of the daily business figures of each day of a date
// range ("刷新经营状况").
class TfrmBusiness_Day_Ref : public QDialog
{
    Q_OBJECT

public:
    TfrmBusiness_Day_Ref(TDM_Business_Day &figures, const QDate &first, const QDate &last, QWidget *parent = nullptr);
    static void Execute(TDM_Business_Day &figures, const QDate &first, const QDate &last, QWidget *parent = nullptr);

    // "开始刷新".
    void btnRefClick();
    QDateEdit *BeginEdit() const { return DBDTEH_Begin; }
    QDateEdit *EndEdit() const { return DBDTEH_End; }
    QPushButton *RefreshButton() const { return btnRef; }

private:
    TDM_Business_Day &m_figures;
    QDateEdit *DBDTEH_Begin;
    QDateEdit *DBDTEH_End;
    QPushButton *btnRef;
    QPushButton *btnCancel;
};

} // namespace quellix
