#pragma once

#include "reports/business/SaleStatusSheet.h"

#include <QDialog>

class QAction;
class QDateEdit;
class QPrinter;
class QPushButton;

namespace quellix {

class ISMSClient;
class SheetGrid;
class TDM_Business_Day;

// The business status of a date range ("经营状况") in four grids, with the
// receipt-style print, the print range, the SMS to the owner, the export
// and the refresh of the daily figures behind it.
class TfrmSaleStatus : public QDialog
{
    Q_OBJECT

public:
    TfrmSaleStatus(SaleStatusSheet &sheet, TDM_Business_Day *figures, ISMSClient *sms, const QDate &businessDate,
                   QWidget *parent = nullptr);
    static void Execute(SaleStatusSheet &sheet, TDM_Business_Day *figures, ISMSClient *sms, const QDate &businessDate,
                        QWidget *parent = nullptr);

    // "提取数据".
    void btnRefClick();
    // "打印报表" prints at once; "经营状况打印预览..." previews.
    void PrintReport(bool preview);
    void btnSMSClick();
    void btnExcelClick();
    void mnuBusiness_Day_RefClick();
    void PrintRangeClick();
    // Draws the receipt on a printer set to its page.
    void PaintReceipt(QPrinter &printer);
    QString ReceiptText() const;

    QDateEdit *DBDTEH_Find = nullptr;
    QDateEdit *DBDTEH_FindEnd = nullptr;
    QPushButton *btnRef = nullptr;
    QPushButton *Btn_PrintReport = nullptr;
    QPushButton *btnSMS = nullptr;
    QPushButton *btnExcel = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *mnuBusiness_Day_Ref = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;
    SheetGrid *Grids[4] = {};
    // The four grids in one, for the export.
    SheetGrid *GridAll = nullptr;
    const SaleStatusSheet::Sheet &Loaded() const { return m_loaded; }

    // The SMS send dialog; tests replace it.
    static std::function<int(QStringList &numbers, QString &content, QWidget *parent)> ShowSMSContent;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();

    SaleStatusSheet &m_sheet;
    TDM_Business_Day *m_figures;
    ISMSClient *m_sms;
    SaleStatusSheet::Sheet m_loaded;
    bool m_shown = false;
};

} // namespace quellix
