#pragma once

#include "staff/wages/EmployeeWageSheet.h"
#include "staff/wages/WagePeriods.h"
#include "staff/wages/ui/WageGrid.h"

#include <QDialog>
#include <QSet>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QSpinBox;
class QVBoxLayout;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quellix {

class ISMSClient;
class IWageSheetHost;

// "工资管理": the wage sheet of a month for everybody, a department or a
// job. It calculates the current period, saves it, posts it, prints and
// exports it and sends each employee his wage by SMS. The work is done by
// the period and sheet modules; this form shows and asks.
class TfrmEmployeeWage : public QDialog
{
    Q_OBJECT

public:
    enum ChangeState { Browsing = 0, Inserted = 1, Edited = 2, Saved = 3 };

    TfrmEmployeeWage(WagePeriods &periods, EmployeeWageSheet &sheet, ISMSClient &sms, IWageSheetHost &host,
                     QWidget *parent = nullptr);
    ~TfrmEmployeeWage() override;

    // Prepares the periods (asking the start month when needed), then
    // shows the sheet modally; false when no current period could be made.
    static bool Execute(WagePeriods &periods, EmployeeWageSheet &sheet, ISMSClient &sms, IWageSheetHost &host,
                        QWidget *parent = nullptr);

    // The start-month dialog; tests replace it.
    static std::function<int(int &year, int &month, const QDate &today, QWidget *parent)> AskStartMonth;
    // The SMS dialog over the numbers and the text (1 sent); tests replace it.
    static std::function<int(QStringList &numbers, QString &content, QWidget *parent)> ShowSMSContent;

    bool PreparePeriods();
    // A read-only right: the sheet is shown, nothing is calculated, saved or posted.
    void SetReadOnly(bool readOnly);
    void TreeView_WokTypeClick(QTreeWidgetItem *node);
    void mnuSaveClick();
    void mnuCalcClick();     // this employee
    void mnuCalcThisClick(); // the listed employees
    void mnuCalcAllClick();  // everybody
    void mnuAccountClick();
    void mnuAccountMonthSetClick();
    void mnuReportClick();
    void mniSendSMSClick();
    void mniSendSMSAllClick();
    void mnuPreviewClick();
    void mnuPrintClick();
    void mnuExportClick();
    // A title click sorts the rows by that column; a second click turns the order.
    void DBGE_MonthPayTitleBtnClick(int column);
    // Asks to save unsaved rows; false when the user cancelled.
    bool ConfirmSave();

    int changeState() const { return m_changeState; }
    bool editable() const { return m_editable; }
    const QList<WageSheetRow> &rows() const { return m_rows; }
    const QList<WageSheetColumn> &columns() const { return m_columns; }
    // The text of one employee's SMS, or the reason there is none.
    bool SendEmployeeWageSMS(int row, bool withDialog);

    QSpinBox *edtYear;
    QComboBox *cbxMonth;
    QTreeWidget *TreeView_WokType;
    QTabBar *TabS_EmpType;
    QTabWidget *pages;
    WageGrid *DBGE_MonthPay;
    QTableWidget *footer;
    QLabel *lblRange;
    QLabel *lblCount;
    QLabel *lblState;
    QLabel *lblCurrent;
    QAction *actPreview, *actPrint, *actExport, *actReport, *actSetting, *actCalc, *actCalcThis, *actCalcAll,
        *actSave, *actAccount, *actSMS, *actSMSAll, *actExit;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus(QVBoxLayout *layout);
    void LoadGroupTabs();
    void LoadGroupTree();
    WageGroup currentGroup() const;
    int shownYear() const;
    int shownMonth() const;
    void showCurrentPeriod();
    bool periodStep(QDateTime &begin, QDateTime &end);
    void LoadRows();
    void fillGrid();
    void fillRow(int row);
    void SetFooters();
    void onCellChanged(int row, int column);
    // Leaving an editable column, Tab and a row's post recompute the total
    // of a row whose wage items were typed into.
    void onCurrentCellChanged(int row, int column, int previousRow, int previousColumn);
    void recomputeTotal(int row);
    void recomputePendingTotals();
    std::function<bool(int &year, int &month)> startMonthQuestion();
    // Behind the wait window "正在计算，请稍等... ...", or behind the caller's.
    void calculate(int index, const QDateTime &begin, const QDateTime &end);
    void calculateRows(int index, const QDateTime &begin, const QDateTime &end);
    QString title() const;
    QStringList footerTexts() const;

    WagePeriods &m_periods;
    EmployeeWageSheet &m_sheet;
    ISMSClient &m_sms;
    IWageSheetHost &m_host;
    QList<WageSheetColumn> m_columns;
    QList<WageSheetRow> m_rows;
    WagePeriod m_current;
    bool m_editable = true;
    bool m_readOnly = false;
    int m_changeState = Browsing;
    bool m_filling = false;
    QSet<int> m_pendingTotals;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_storedTab = 0;
    QString m_smsTemplate;
};

} // namespace quellix
