#pragma once

#include "core/data/MemTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace quellix {

class DbConnection;
class TDM_Sale;

// The old-style cashier's two line grids (services and products) of the
// bill on screen: read with the bill, edited in memory, written in the
// header's transaction. It fills a line from its item, keeps the line money
// as columns are edited, the bill totals and the change, re-discounts after
// a card change and checks the lines before a save; it refuses by raising
// with the system's text (the line then keeps its former values). The bill
// owns it; the old-style frame only shows it.
class SaleOldEntryLines
{
public:
    enum Page { ServicePage = 0, ProductPage = 1 };

    // The figures of the bound card the receive field shows.
    struct CardFigures
    {
        double balance2 = 0;   // money left
        double credit = 0;
        double jf = 0;         // points
        double time2 = 0;      // uses left on a count card
    };

    // What the bill answers its lines: the discount the guest or bound card
    // gives an item, and the bound card's figures.
    class Card
    {
    public:
        virtual ~Card() = default;
        // The discount of the item (1 for none).
        virtual double ItemDiscount(int itemId) = 0;
        virtual CardFigures BoundCard() = 0;
    };

    // What the cashier window answers the lines: whether the bill may be
    // recalculated and its cashier state, and the change of the discount
    // total. Without one (a bill without a window) the lines recalculate
    // a bill neither settled nor voided, read the sale module's state and
    // tell nobody.
    class Cashier
    {
    public:
        virtual ~Cashier() = default;
        // The sale's discount total changed: the window recomputes its
        // automatic preferential amount and the receivable.
        virtual void DiscountTotalChanged() = 0;
        // Only an editable bill is recalculated.
        virtual bool IsEditable() = 0;
        // The cashier state: 1 opened, 2 edited, 3 saved, 0 idle.
        virtual int EditState() = 0;
    };

    // Both answers from one object.
    class Host : public Card, public Cashier
    {
    };

    // A refused line check: the message and where to put the focus.
    struct Failure
    {
        QString message;
        int page = ServicePage;
        int row = 0;
        int column = 0;
    };

    SaleOldEntryLines(TDM_Sale &sale, DbConnection &db, Card &card, Cashier *cashier = nullptr);
    SaleOldEntryLines(TDM_Sale &sale, DbConnection &db, Host &host) : SaleOldEntryLines(sale, db, host, &host) {}
    SaleOldEntryLines(const SaleOldEntryLines &) = delete;
    SaleOldEntryLines &operator=(const SaleOldEntryLines &) = delete;
    void SetCashier(Cashier *cashier) { m_cashier = cashier; }

    // The lines of a page. Grid columns come first, in the grids' order,
    // with their captions; the other columns of Sale_BillEntry are hidden.
    MemTable &Lines(int page);
    const MemTable &Lines(int page) const { return page == ProductPage ? m_products : m_services; }

    // ---- the bill's lines --------------------------------------------------------------
    // Empties both grids and gives each one empty line (a new bill).
    void New();
    // The lines of a stored bill: intItemType 1 services, 2 products.
    void Load(int billId);
    // Inside the header's transaction: writes both grids for the bill
    // (blank lines are not kept, lines gone from the grids are deleted),
    // then the employees typed as codes and their commission.
    void Save(int billId);
    double QuantityTotal() const;

    // ---- the line money rules -----------------------------------------------------
    static double LineTotal(double amount, double price);
    static double DiscountTotal(double total, double discount);
    // The discount a discount total stands for, to 2 decimals; 1 when either is 0.
    static double DiscountFromTotal(double discountTotal, double total);
    // 1 cash, 2 member card, 3 points, 4 count card, by the guest kind.
    static int AccountTypeForGuestKind(int guestKind);

    // ---- edits -----------------------------------------------------------------------
    // The column edit of one cell, by field name, with what it recalculates;
    // raises a refusal and leaves the line as it was.
    void SetCell(int page, int row, const QString &field, const QVariant &value);
    // Fills the line from the item (column 0, the item picker, the quick picker).
    void SetItem(int page, int row, int itemId);
    // Appends an empty line and answers its row.
    int AddLine(int page);
    // A saved line first loses its employee rows.
    void DeleteLine(int page, int row);
    // A grid left: its first line's totals, then the bill totals and change.
    void GridLeft(int page);

    // ---- the bill ---------------------------------------------------------------------
    double Sum(int page, const QString &field) const;
    void CalcBillTotals();
    void CalcGiveMoney();
    // The receive field entered while the bill is opened or edited.
    void ReceiveEntered();
    // The uses a count card is offered for: the service lines' uses, at
    // least one. A card holding fewer is still asked for them all, so the
    // pay bar leaves it unfilled and the settlement refuses it.
    double OfferedUses();
    // Why the bound count card cannot pay this many uses; empty when it can.
    QString UsesRefusal(double uses);
    // Every line takes the card's discount for its item.
    void Rediscount();
    // True when a line holds nothing at all (no item, code or name, and no
    // money): the empty line a new bill starts with.
    bool IsBlankLine(int page, int row) const;

    // False with the failure of the first line that cannot be saved; short
    // stock of the first product line raises.
    bool Validate(bool productPageShown, Failure &failure);

    // The pick list of column 0: "code_name" texts and item ids.
    void PickList(int page, QStringList &texts, QStringList &keys);

    // How the receive field and its labels look for an account type.
    struct ReceivePresentation
    {
        bool visible = false;
        QString receiveLabel;
        QString giveLabel;
        bool readOnly = false;
        bool wholeNumbers = false;   // "#", at least 1
    };
    static ReceivePresentation ReceiveFor(int accountType);

private:
    void lineFromItem(MemTable &lines, bool product, int itemId);
    void calcLineTotal(MemTable &lines, bool product, double amount, double price);
    void checkStock(MemTable &lines, double amount);
    void withLine(int page, int row, const std::function<void(MemTable &)> &change);
    bool editable() const;
    int editState() const;
    void fillReceiveFromCard();
    void defineFields(MemTable &lines, bool product);

    TDM_Sale &m_sale;
    DbConnection &m_db;
    Card &m_card;
    Cashier *m_cashier = nullptr;
    MemTable m_services;
    MemTable m_products;
    // Set while the lines are read or written back: those writes are not
    // the cashier's edits.
    bool m_loading = false;
};

} // namespace quellix
