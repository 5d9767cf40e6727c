/*
 * Keeps one stock-taking bill in memory, its header and its lines held by value beside the widgets
 * of the form. The commands are public and the state can be read through const accessors, so
 * calling code can drive the form without its widgets. Whether the bill may be edited follows from
 * the bill's own flags.
 */
#pragma once

#include "stock/TDM_Material_TakeStock.h"

#include "StockBillDialog.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace quellix {

class IStockFormServices;
class TDM_BaseData;

// The stock-taking editor ("库存盘点"): counted quantities beside the book
// quantities, saved freely; the audit posts the differences as stock bills
// and the void takes them back.
class TfrmTakeStock : public StockBillDialog
{
    Q_OBJECT

public:
    TfrmTakeStock(TDM_Material_TakeStock &takeStock, TDM_BaseData &baseData,
                  IStockFormServices *services, QWidget *parent = nullptr);
    static void Execute(TDM_Material_TakeStock &takeStock, TDM_BaseData &baseData,
                        IStockFormServices *services, QWidget *parent = nullptr);
    void Prepare();

    // ---- commands -------------------------------------------------------------------
    void NewBill();
    bool SaveBill();
    void DeleteBill();
    void AuditBill();
    void VoidBill();
    void RefreshProducts();
    void PickProducts();
    void GotoFirst();
    void GotoPrior();
    void GotoNext();
    void GotoLast();
    void GotoCode();
    void FindBill();
    // Loads a bill (0 a new one) after the save question; false when cancelled.
    bool LoadBill(int billId);
    void SetCell(int row, int column, const QString &text);

    // Hands out the form's own bill, not a copy: a caller that keeps the reference sees later
    // changes and must drop it before the form is destroyed.
    const TDM_Material_TakeStock::Bill &Bill() const { return m_bill; }
    const QList<TDM_Material_TakeStock::Line> &Lines() const { return m_lines; }
    bool Modified() const { return m_modified; }
    QTableWidget *grid() const { return m_grid; }
    // Numbered from 0, so colBook is 6, colTrue 7 and colDiff 8; colCount, 9, is the number of
    // columns and must stay last.
    enum Column { colCode, colName, colType, colSpec, colModel, colUnit, colBook, colTrue, colDiff, colCount };

    QToolButton *btnFirst = nullptr;
    QToolButton *btnPrior = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnLast = nullptr;

protected:
    bool askSave() override;

private:
    void showBill();
    void showLine(int row);
    void readHeader();
    void cellEdited(int row, int column);
    // Either flag is enough. It is worked out from m_bill at each call, so a changed bill needs no
    // second flag kept in step.
    bool readOnly() const { return m_bill.audited || m_bill.voided; }
    void fail(const std::exception &e);

    // Held by reference, so both data modules must outlive the form.
    TDM_Material_TakeStock &m_takeStock;
    TDM_BaseData &m_baseData;
    IStockFormServices *m_services;
    TDM_Material_TakeStock::Bill m_bill;
    QList<TDM_Material_TakeStock::Line> m_lines;
    bool m_modified = false;
    bool m_showing = false;
    bool m_loaded = false;

    QLineEdit *edtCode = nullptr;
    QDateTimeEdit *edtDate = nullptr;
    QComboBox *cmbChecker = nullptr;
    QComboBox *cmbOperator = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLabel *lblMen = nullptr;
    QLabel *lblMarks = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace quellix
