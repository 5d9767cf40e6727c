#pragma once

#include "sale/SaleOldEntryLines.h"
#include "sale/ui/ISaleLinesFrame.h"

#include <QWidget>

#include <functional>
#include <memory>

class QDoubleSpinBox;
class QLabel;
class QTabWidget;
class QTableView;

namespace quellix {

class MemTableModel;
class PickListDelegate;
class TDM_Sale;
class TfrmSaleEntryEmployee;

// The old-style cashier's line entry: the service page and the product page
// with their grids over the bill's two line grids, their footers and item
// pick lists, the quick item picker, the line employee dialog and the receive
// field of the old account types. The cashier window hosts it in place of
// the bill-line frame and calls the commands below from its menu.
class TFram_SaleOldEntry : public QWidget, public ISaleLinesFrame
{
    Q_OBJECT

public:
    // What the cashier window answers the frame: the lines' cashier answers
    // (the receivable, editability, the cashier state) and the bill's state,
    // its save and its payment frame.
    class Host : public SaleOldEntryLines::Cashier
    {
    public:
        // The bill's state for the employee command.
        virtual bool IsBackOut() = 0;
        virtual bool IsAccounted() = 0;
        // A line was added, changed or deleted: a saved bill is edited again.
        virtual void LineChanged() = 0;
        // The window's validation and save, without closing the bill; false
        // ends the command (the window has shown why).
        virtual bool SaveBill() = 0;
        // The number of uses typed for a count card: the window pushes the
        // totals to its payment frame.
        virtual void PushTotalsToPay() = 0;
    };

    // Shows lines the bill owns; they outlive the frame.
    TFram_SaleOldEntry(TDM_Sale &sale, SaleOldEntryLines &lines, Host &host, QWidget *parent = nullptr);
    ~TFram_SaleOldEntry() override;

    // The window's FormShow: the first page (setting SaleBillStartItemMode),
    // the employee dialog, the price columns, the pick lists and footers.
    void FormShow();

    // ---- the window's commands -----------------------------------------------------
    void AddLine();
    void DeleteLine();
    // The item chosen with the window's picker goes into a new line of the
    // active page.
    void ItemPicked(int itemId);
    // The picker's pop-up caption for the active page.
    QString PickerCaption() const;
    // "选择服务员工(&E)" (F9): refused on a voided or settled bill, else the
    // employee button of the active grid's line.
    void SelectEmployees();
    // The employee button of the current line: the line employee dialog.
    void EmployeeButton();
    // A bill shown: both grids are refilled, footers and receive field redrawn.
    void BillShown();
    // Inside the window's validation: false with the message shown and the
    // focus on the offending cell.
    bool ValidateLines();
    void SetEditable(bool on);
    // After a card change while the bill is opened or edited.
    void Rediscount();
    void RefreshReceiveField();
    void RecalcTotals();

    int ActivePage() const;
    void SetActivePage(int page);
    SaleOldEntryLines &Lines() { return m_lines; }
    QTableView *Grid(int page) const;
    QTabWidget *PageC_Entry = nullptr;
    QTableView *DBGE_ServiceEntry = nullptr;
    QTableView *DBGE_ProductEntry = nullptr;
    QLabel *lb_Receive = nullptr;
    QLabel *lb_Give = nullptr;
    QDoubleSpinBox *Edit_ReceiveMoney = nullptr;
    QDoubleSpinBox *Edit_GiveMoney = nullptr;
    TfrmSaleEntryEmployee *EmployeeDialog() const { return m_employees; }
    // The footer texts of a page, by grid column.
    QStringList FooterTexts(int page) const;

    // The quick item picker, opened with the typed letter; the item id or 0.
    // Tests replace it.
    std::function<int(const QString &key, bool product, const QPoint &at)> QuickPick;
    // One cell edited through the grid (the grids' models call it).
    bool EditCell(int page, int row, int column, const QVariant &value);

    // ---- ISaleLinesFrame: the cashier window's steps ------------------------------
    // The grids are read with the bill, saved with its header and priced
    // line by line; employees are chosen in the line employee dialog.
    void ReadCashierOptions() override {}
    void FirstShown() override { FormShow(); }
    void OfferLineCommands(const std::function<void()> &, const std::function<void()> &) override {}
    bool OwnsKeys(const QWidget *) const override { return false; }
    void FocusLines() override {}
    void ReadBillLines(int) override {}
    void BillLinesShown() override { BillShown(); }
    void SetLinesEditable(bool on) override { SetEditable(on); }
    bool LinesModified() const override { return false; }
    bool CheckLines() override { return ValidateLines(); }
    void SaveLinesApart(int) override {}
    void AddEmptyLine() override { AddLine(); }
    void DeleteCurrentLine() override { DeleteLine(); }
    void AddPickedItem(int itemId) override { ItemPicked(itemId); }
    int PickKind() const override { return ActivePage() == SaleOldEntryLines::ProductPage ? 2 : 1; }
    bool HasEmployeeCommand() const override { return true; }
    void SelectLineEmployees() override { SelectEmployees(); }
    void SetGuestDiscount(double) override {}
    void CardChanged() override;
    void RefreshItemOperates() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The received money (a count card's uses) typed: the bill takes it and
    // the change is worked out. False when it was refused (more uses than
    // the count card holds): the field keeps the focus.
    bool receiveTyped();
    void buildGrid(int page);
    void refreshFooters();
    void refreshPickLists();
    void runShown(const std::function<void()> &work);
    bool quickPick(int page, const QString &letter);
    bool leaveEmployeeColumn(int page);
    void refreshLineEmployees();
    void lineChanged();
    // The bill is opened or edited (the window's state, else the data module's).
    bool billEditing() const;

    TDM_Sale &m_sale;
    Host &m_host;
    SaleOldEntryLines &m_lines;
    MemTableModel *m_models[2] = {nullptr, nullptr};
    PickListDelegate *m_pick[2] = {nullptr, nullptr};
    QLabel *m_footers[2] = {nullptr, nullptr};
    TfrmSaleEntryEmployee *m_employees = nullptr;
    int m_employeeLine = 0;
    int m_employeePage = 0;
    bool m_editable = true;
    // The application's focus signal: any window sends it, also while this
    // frame's children go, so it is cut first.
    QMetaObject::Connection m_focusFollow;
};

} // namespace quellix
