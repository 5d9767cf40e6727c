#pragma once

#include "stock/MaterialBillDocument.h"

#include "StockBillDialog.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace quellix {

class IStockFormServices;
class TDM_BaseData;
class TDM_Material;
class TDM_Model_BasicData_SystemProfile;

// The one form in which the stock office writes, audits and voids stock
// bills of every type: a header, the lines with quantity, price and money,
// and the commands of the bill. What a command decides is the document's;
// the form shows it and asks the questions.
class TfrmMaterialBill : public StockBillDialog
{
    Q_OBJECT

public:
    struct Modules
    {
        TDM_Material *material = nullptr;
        TDM_BaseData *baseData = nullptr;
        IStockFormServices *services = nullptr;
    };

    TfrmMaterialBill(const Modules &modules, int billType, QWidget *parent = nullptr);
    // Shows the form modally for the type, on the bill or a new one.
    static void Execute(const Modules &modules, int billType, int billId = 0, QWidget *parent = nullptr);
    // What the form does when shown.
    void Prepare(int billId);

    MaterialBillDocument &Document() { return m_doc; }
    int EditState() const { return m_state; }

    // ---- commands (each shows its own messages) ----------------------------------
    void NewBill();
    bool SaveBill();
    void DeleteBill();
    void InsertLine();
    void DeleteLine();
    void PickProducts();
    void AuditBill();
    void VoidBill();
    void RefreshSummary();
    void GotoFirst();
    void GotoPrior();
    void GotoNext();
    void GotoLast();
    void GotoCode();
    void FindBill();
    void PrintBill(bool preview);
    void ChooseCustomer();
    // Typing into a cell of the line grid, as the user would.
    void SetCell(int row, int column, const QString &text);

    QTableWidget *grid() const { return m_grid; }
    QString FooterText() const;
    enum Column { colId, colCode, colName, colType, colSpec, colModel, colUnit, colAccountAmt, colTrueAmt, colAmount,
                  colPrice, colTotal, colCount };

    // The quick picker on a lower-case letter typed into a code cell
    // (setting 410); true when the key was taken.
    bool QuickPick(int row, const QString &letter);

protected:
    bool askSave() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadBill(int billId);
    void showBill();
    // Shows the bill again after its lines changed, keeping the header edits.
    void showLines();
    void showLine(int row);
    void readHeader();
    void changed();
    void setEditable();
    void cellEdited(int row, int column);
    void fillProduct(int row, int productId);

    Modules m_modules;
    MaterialBillDocument m_doc;
    int m_state = 0;   // 0 browsing, 1 new, 2 changed, 3 just saved
    bool m_showing = false;
    bool m_typeKnown = false;

    QLabel *m_title = nullptr;
    QLineEdit *edtCode = nullptr;
    QDateTimeEdit *edtDate = nullptr;
    QLabel *lblOwner = nullptr;
    QComboBox *cmbOwner = nullptr;
    QLineEdit *edtCustomer = nullptr;
    QPushButton *btnCustomer = nullptr;
    QLabel *lblEmployee = nullptr;
    QComboBox *cmbEmployee = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLabel *lblMen = nullptr;
    QLabel *lblMarks = nullptr;
    QLabel *lblFooter = nullptr;
    QTableWidget *m_grid = nullptr;
    QList<QToolButton *> m_editButtons;
};

} // namespace quellix
