#pragma once

class QWidget;

namespace quellix {

class ICashierReceipts;
class ICashierVisualCard;
class TDM_Sale;

// The prints of a cashier's bill and the drawer beside them: the receipt
// printed or previewed (a bill the printer refuses is told why), the visual
// card printed, and after a settlement what the shop's modes ask for. A
// failure is shown over the cashier and nothing else is undone.
class SaleBillReceipts
{
public:
    SaleBillReceipts(ICashierReceipts &receipts, ICashierVisualCard &visualCard, TDM_Sale &sale, QWidget &parent)
        : m_receipts(receipts), m_visualCard(visualCard), m_sale(sale), m_parent(parent)
    {
    }

    void Print(int billId);
    void Preview(int billId);
    void PrintVisualCard(int billId);
    void OpenCashDrawer();
    // After a settlement: the receipt printed at once, asked for or not at
    // all; the same for the visual card where the shop has its printer.
    void AfterSettle(int billId, bool visualCard);

private:
    template <typename Work>
    void withReceipt(int billId, Work work);

    ICashierReceipts &m_receipts;
    ICashierVisualCard &m_visualCard;
    TDM_Sale &m_sale;
    QWidget &m_parent;
};

} // namespace quellix
