#pragma once

#include <functional>

class QWidget;

namespace quellix {

// What the cashier window asks of the frame that shows its bill's lines. The
// two cashier styles keep their lines differently (the new style's line list
// with its serving employees, the old style's service and product grids);
// each style's frame answers here in its own way, so the window forwards
// what the cashier does without asking which style it shows. A step a style
// does not have does nothing in its frame.
class ISaleLinesFrame
{
public:
    virtual ~ISaleLinesFrame() = default;

    // ---- the window's life -------------------------------------------------------------
    // The cashier's options as the window reads them when it is made.
    virtual void ReadCashierOptions() = 0;
    // The window is shown for the first time.
    virtual void FirstShown() = 0;
    // The grid's pop-up offers adding and deleting a line.
    virtual void OfferLineCommands(const std::function<void()> &add, const std::function<void()> &remove) = 0;
    // Keys typed in these widgets are the frame's own (Enter does not move
    // the window's focus).
    virtual bool OwnsKeys(const QWidget *widget) const = 0;
    virtual void FocusLines() = 0;

    // ---- the bill shown --------------------------------------------------------------------
    // The frame reads the lines of the bill now on screen (0: a new bill)
    // where the bill does not read them itself.
    virtual void ReadBillLines(int billId) = 0;
    // The bill on screen was shown: the frame redraws its totals.
    virtual void BillLinesShown() = 0;
    virtual void SetLinesEditable(bool on) = 0;
    // Changes not yet handed to the bill.
    virtual bool LinesModified() const = 0;
    // Before a save: false when a line cannot be saved (the frame has shown
    // why and where).
    virtual bool CheckLines() = 0;
    // After the header was saved, in a transaction of their own: the lines
    // the header's save does not write. Raises on failure.
    virtual void SaveLinesApart(int billId) = 0;

    // ---- what the cashier does -------------------------------------------------------------
    virtual void AddEmptyLine() = 0;
    virtual void DeleteCurrentLine() = 0;
    // The item chosen in the window's picker; the kind the picker offers
    // (1 services, 2 products) follows the page shown.
    virtual void AddPickedItem(int itemId) = 0;
    virtual int PickKind() const = 0;
    // The serving employees of the current line, where the style chooses
    // them in a dialog of their own.
    virtual bool HasEmployeeCommand() const = 0;
    virtual void SelectLineEmployees() = 0;

    // ---- the guest and the card -------------------------------------------------------------
    // The discount of the whole bill the guest kind or the card gives.
    virtual void SetGuestDiscount(double factor) = 0;
    // The bound card changed while the bill is edited: the lines are
    // priced by it again.
    virtual void CardChanged() = 0;
    // A member's card may change the commission parameters of the lines.
    virtual void RefreshItemOperates() = 0;
};

} // namespace quellix
