#pragma once

#include "IProductShortCodeFinder.h"

#include "stock/transfers/TransferBills.h"

#include <QDialog>
#include <QTimer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

// "调拨单明细": writes and commits a new transfer bill, cancels an outgoing
// one or confirms an incoming one. The result is the server id of the bill
// moved, 0 when nothing was done.
class Tfm_store_AllotBillDetails : public QDialog
{
    Q_OBJECT

public:
    Tfm_store_AllotBillDetails(TransferBills &bills, int billId, bool canChangePrice, bool print, QWidget *parent = nullptr);

    // The finder the short-code entry opens; none leaves that entry idle.
    void SetShortCodeFinder(IProductShortCodeFinder *finder) { m_findShortCode = finder; }

    // Loads the bill from the server; false (message shown) when it could not.
    bool Load();
    // The in/out print flag carries the check box's last state.
    static int Execute(TransferBills &bills, int billId, bool canChangePrice, bool &print, QWidget *parent = nullptr,
                       IProductShortCodeFinder *finder = nullptr);

    int Result() const { return m_result; }
    bool Print() const;
    const AllotBill &Bill() const { return m_bill; }

    // For the tests and the screenshots.
    QComboBox *DestShops() const { return m_dest; }
    QComboBox *Categories() const { return m_cate; }
    QComboBox *Products() const { return m_product; }
    QLineEdit *BarCode() const { return m_barCode; }
    QLineEdit *ShortCode() const { return m_shortCode; }
    QDoubleSpinBox *PriceEdit() const { return m_price; }
    QDoubleSpinBox *AmountEdit() const { return m_amount; }
    QPushButton *AddButton() const { return m_add; }
    QPushButton *ActionButton() const { return m_action; }
    QTableWidget *Lines() const { return m_lines; }
    QLineEdit *AnnexCode() const { return m_annex; }
    void SetEntryMode(int mode);

protected:
    // Enter moves to the next field; in the bar-code field it only ends the code.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void showHeader();
    void showLines();
    void updateButtons();
    void categoryChosen();
    void productChosen();
    void barCodeLookUp();
    void shortCodeTyped(const QString &text);
    void choose(const AllotProduct *product);
    void updateEntryMoney();
    void addLine();
    void removeCurrent();
    void removeAll();
    void action();
    void commit();
    // Prints the stock bill the move booked; a failure is shown, not raised.
    void printBooked(bool allotIn, const QString &code);
    void cancelBill();
    void confirm();

    TransferBills &m_bills;
    int m_billId;
    bool m_canChangePrice;
    bool m_startPrint;
    int m_result = 0;
    int m_priceMode = 0;
    AllotBill m_bill;
    QList<AllotProduct> m_offered;
    const AllotProduct *m_chosen = nullptr;

    QLabel *m_code, *m_date, *m_status, *m_source, *m_total;
    QComboBox *m_dest;
    QLineEdit *m_annex, *m_note;
    QGroupBox *m_entry;
    QButtonGroup *m_modes;
    QComboBox *m_cate, *m_product;
    QLineEdit *m_barCode;
    QLineEdit *m_shortCode;
    IProductShortCodeFinder *m_findShortCode = nullptr;
    QCheckBox *m_barCodeEnter;
    QLabel *m_stock, *m_entryMoney;
    QDoubleSpinBox *m_price, *m_amount;
    QPushButton *m_add, *m_removeOne, *m_removeAll;
    QTableWidget *m_lines;
    QCheckBox *m_print;
    QPushButton *m_action, *m_close;
    QTimer m_barCodeTimer;
};

} // namespace quellix
