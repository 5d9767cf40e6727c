#pragma once

#include "sale/SaleEntryLines.h"
#include "sale/ui/ISaleLinesFrame.h"

#include <QWidget>

#include <functional>
#include <memory>
#include "core/tools/Hook.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTableView;
class QTableWidget;

namespace quellix {

class TDM_Sale;
class IItemArrange;
class Tfm_ConsumeItemInput;
class Tfm_SelectItemTool;

// The frame of the new-style cashier that holds the lines of the bill on
// screen: the line grid with its kind tabs and bill chooser on the left, the
// serving employees of the current line with their commission parameters on
// the right. It draws and edits; the rules live in SaleEntryLines.
class Tfrm_SvrItemInput : public QWidget, public ISaleLinesFrame
{
    Q_OBJECT

public:
    Tfrm_SvrItemInput(TDM_Sale &sale, const SaleEntryLines::Options &options, QWidget *parent = nullptr);
    // Shows lines the bill owns; they outlive the frame.
    Tfrm_SvrItemInput(TDM_Sale &sale, SaleEntryLines &lines, QWidget *parent = nullptr);
    ~Tfrm_SvrItemInput() override;

    SaleEntryLines &Lines() { return m_lines; }
    SaleEntryLines::Answers &Answers() { return m_lines.answers(); }
    // The short-code picker the run shares; the frame makes its own when none
    // is given.
    void SetItemPicker(Tfm_SelectItemTool *picker);

    void LoadBill(int billId, const QStringList &slotNames = {}, bool keepItemData = false);
    // The caller holds the transaction and rolls back when this raises.
    void SaveEntries(int billId);
    void SetBillDiscount(double factor);
    void SetPriceEditable(bool on);
    void SetReadOnly(bool on);
    void SetEmployeesReadOnly(bool on);
    void SetItemType(int kind);
    double GetSaleTotal() const { return m_lines.GetSaleTotal(); }
    double GetDiscountTotal() const { return m_lines.GetDiscountTotal(); }
    double GetAmountTotal() const { return m_lines.GetAmountTotal(); }
    int GetTimePayLineCount() const { return m_lines.GetTimePayLineCount(); }
    bool IsDiscountChanged() const { return m_lines.IsDiscountChanged(); }
    bool HasEntries() const { return m_lines.HasEntries(); }
    bool Modified() const { return m_lines.Modified(); }

    void AppendLine();
    void DeleteLine();
    // Deletes a line without asking first; a dispatched line may have its
    // dispatch cancelled.
    void RemoveLine(int index);
    void AddItem(int itemId);
    void RefreshItemOperates() override;
    // Redraws the lines' paid marks (not while the totals event runs).
    void RefreshLinePayMarks();
    void ShowBillGainDetails();
    // Called with the frame after the bill's totals changed.
    Hook<void(Tfrm_SvrItemInput &)> OnTotalsChanged{"Tfrm_SvrItemInput::OnTotalsChanged"};
    // Asks what to add to a package line (kind 1 item, 2 card money, 3
    // another account, with its id); false when nothing was chosen.
    std::function<bool(int &kind, int &id)> ChooseInnerItem;

    // ---- dispatch ---------------------------------------------------------------
    // The dispatch module the cashier hands in, and whether dispatch is on
    // at the cashier (the "派" column shows only then).
    void SetItemArrange(IItemArrange *arrange, bool dispatchEnabled);
    // Runs a command of the dispatch dialogs on the current line; raises
    // what the dispatch refuses.
    void HandleItemCommand(const QString &command);
    // The dispatch button of the current line.
    void OpenArrangeDialog();
    // Opens the quick item-input dialog on this frame's lines; the cashier
    // saves what it entered.
    void OpenConsumeItemInput(Tfm_ConsumeItemInput &dialog, int kind);

    // ---- package contents ----------------------------------------------------------
    void AddInnerItem();
    void DeleteInnerItem();
    QTableWidget *InnerGrid() const { return m_innerGrid; }
    QPushButton *AddInnerLink() const { return m_addInner; }
    QPushButton *DeleteInnerLink() const { return m_deleteInner; }
    QDateEdit *PackageDateEdit() const { return m_packageDate; }
    QLabel *NoInnerLabel() const { return m_noInner; }

    // Index into Lines().Lines() of the current line, -1 when none.
    int CurrentLine() const;
    void SetCurrentLine(int index);
    // Makes the line current, switching to its kind when needed.
    void FocusLine(int index);

    QTableView *LineGrid() const { return m_lineGrid; }
    QTableView *SlotGrid() const { return m_slotGrid; }
    QTabBar *KindTabs() const { return m_kindTabs; }
    QTabBar *AreaTabs() const { return m_areaTabs; }
    QComboBox *BillChooser() const { return m_billChooser; }
    QPushButton *NoteButton() const { return m_noteButton; }
    QPushButton *AddLink() const { return m_addLink; }
    QPushButton *DeleteLink() const { return m_deleteLink; }
    QPushButton *DetailsLink() const { return m_detailsLink; }
    QPlainTextEdit *NoteEdit() const { return m_note; }
    QGroupBox *SlotPanel() const { return m_slotPanel; }

    // The grid columns, in order.
    enum LineColumn { ColUnion, ColPaid, ColItem, ColAmount, ColOrgPrice, ColPrice, ColTotal, ColDiscount,
                      ColAfterDiscount, ColEmployee, ColArrange, LineColumnCount };
    enum SlotColumn { ColOperate, ColAssigner, ColSlotEmployee, ColGainRate, ColGainValue, ColCostRate,
                      ColCostValue, ColTurnoverRate, ColTurnoverValue, SlotColumnCount };

    // Shared by the grids' models.
    bool IsReadOnly() const { return m_readOnly; }
    bool IsEmployeesReadOnly() const { return m_employeesReadOnly; }
    bool IsPriceEditable() const { return m_priceEditable; }
    QString ItemText(int itemId) const;
    // Runs a change of a line and posts it; a refusal puts the line back
    // and is shown. False when refused.
    bool EditLine(int index, const std::function<void()> &change);
    bool EditSlot(const std::function<void()> &change);
    void Refresh();

    // ---- ISaleLinesFrame: the cashier window's steps ------------------------------
    void ReadCashierOptions() override;
    void FirstShown() override {}
    void OfferLineCommands(const std::function<void()> &add, const std::function<void()> &remove) override;
    bool OwnsKeys(const QWidget *widget) const override { return isAncestorOf(widget); }
    void FocusLines() override;
    void ReadBillLines(int billId) override { LoadBill(billId); }
    void BillLinesShown() override {}
    void SetLinesEditable(bool on) override { SetReadOnly(!on); }
    bool LinesModified() const override { return Modified(); }
    bool CheckLines() override { return true; }
    void SaveLinesApart(int billId) override;
    void AddEmptyLine() override { AppendLine(); }
    void DeleteCurrentLine() override { DeleteLine(); }
    void AddPickedItem(int itemId) override { AddItem(itemId); }
    int PickKind() const override;
    bool HasEmployeeCommand() const override { return false; }
    void SelectLineEmployees() override {}
    void SetGuestDiscount(double factor) override { SetBillDiscount(factor); }
    void CardChanged() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void applyEditability();
    void showCurrentLine();
    void commitOpenEditors();
    void postPending();
    void toggleNote();
    void showValuePair(int pair);
    void refreshKind();
    void showInnerItems();
    Tfm_SelectItemTool &itemPicker();
    void storeInnerItem(int row);

    TDM_Sale &m_sale;
    Tfrm_SvrItemInput(TDM_Sale &sale, std::unique_ptr<SaleEntryLines> own, SaleEntryLines *shown, QWidget *parent);
    std::unique_ptr<SaleEntryLines> m_ownLines;
    SaleEntryLines &m_lines;
    class LinesModel;
    class SlotsModel;
    std::unique_ptr<LinesModel> m_linesModel;
    std::unique_ptr<SlotsModel> m_slotsModel;
    Tfm_SelectItemTool *m_picker = nullptr;
    std::unique_ptr<Tfm_SelectItemTool> m_ownPicker;

    QTableView *m_lineGrid = nullptr;
    QTableView *m_slotGrid = nullptr;
    QTabBar *m_kindTabs = nullptr;
    QTabBar *m_areaTabs = nullptr;
    QComboBox *m_billChooser = nullptr;
    QPushButton *m_noteButton = nullptr;
    QPushButton *m_addLink = nullptr;
    QPushButton *m_deleteLink = nullptr;
    QPushButton *m_detailsLink = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QGroupBox *m_slotPanel = nullptr;
    QTableWidget *m_innerGrid = nullptr;
    QWidget *m_innerPanel = nullptr;
    QPushButton *m_addInner = nullptr;
    QPushButton *m_deleteInner = nullptr;
    QDateEdit *m_packageDate = nullptr;
    QLabel *m_noInner = nullptr;
    std::vector<int> m_innerRows;   // InnerItems() index of each grid row
    bool m_dispatchEnabled = false;
    QButtonGroup *m_valuePairs = nullptr;
    QWidget *m_pairBar = nullptr;

    int m_currentRef = 0;
    bool m_readOnly = false;
    bool m_employeesReadOnly = false;
    bool m_priceEditable = true;
    bool m_noteShown = false;
    bool m_refreshing = false;
    bool m_inTotals = false;
};

} // namespace quellix
