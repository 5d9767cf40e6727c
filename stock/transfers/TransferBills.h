#pragma once

#include "AllotJournal.h"
#include "IAllotBillPrinter.h"
#include "IAllotStock.h"
#include "ITransferCall.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "data_access/PickList.h"

#include <functional>
#include <optional>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// A shop of the chain as the transfer screens offer it.
struct AllotShop
{
    int id = 0;
    QString name;
};

// One row of the transfer history page.
struct AllotHistoryRow
{
    int id = 0;
    QDateTime createTime;
    QString billCode, annexCode;
    QDate billDate;
    QString type;
    int status = 0;
    QString sourShopName, destShopName;
    double inMoney = 0, outMoney = 0;
};

struct AllotHistoryPage
{
    QList<AllotHistoryRow> rows;
    int recordCount = 0;
    int pageCount = 0;
    // Only when the warehouses were asked for.
    bool warehousesAsked = false;
    QList<AllotShop> warehouses;
    bool canRequestSource = false;
};

// One product line of a transfer bill.
struct AllotLine
{
    int id = 0;
    int globalItemId = 0;
    int localItemId = 0;      // 0 when the product has no local row
    // The product's public code across the chain, and its name as the
    // sending shop has it: the receiving shop finds its own row by the code.
    QString globalCode;
    QString sentName;
    QString unit;
    double amount = 0;
    double money = 0;
    double unitChangeRate = 1;
    // From the local product.
    QString productName, cateName;

    double Price() const { return amount != 0 ? money / amount : 0; }
};

struct AllotBill
{
    int id = 0;               // the server's id; 0 for a new bill
    QString billCode, annexCode;
    QDate billDate;
    int sourShopId = 0;
    QString sourShopName;
    int destShopId = 0;
    QString destShopName;
    QString note;
    double totalMoney = 0;
    int status = 0;
    bool canCancel = false;
    bool canConfirm = false;
    QList<AllotLine> lines;
};

// A product this shop may put on a new transfer bill.
struct AllotProduct
{
    int id = 0;
    QString code, name, cateName, unit, barCode;
    int cateId = 0;
    double stock = 0, outPrice = 0, costPrice = 0;
};

// What the server answers for a new bill.
struct NewAllotBill
{
    QString billCode;
    int priceMode = 0;
    QList<AllotShop> destShops;
};

// A transfer the chain's warehouse sent to this shop, with its products.
struct WarehouseTransfer
{
    int id = 0;
    QString billCode, annexCode;
    QDate billDate;
    double totalMoney = 0;
    int productCount = 0;
    QList<AllotLine> lines;
};

// The transfer bills between the shops of a chain and the warehouse's
// transfers to this shop: what the server holds of them, and each move of a
// bill (commit, cancel, confirm) booked in this shop's stock and on the
// server so that neither stands without the other. A step whose answer was
// lost keeps its stock bill and a journal row; the next look at the server
// (Reconcile) settles it by what the server holds.
class TransferBills
{
public:
    // What a move did.
    enum class Outcome { Done, NotBooked };

    TransferBills(DbConnection &db, Tdm_DAO &dao, ITransferCall &call, IAllotStock &stock,
                  std::function<QDateTime()> now);

    // ---- the server's data ------------------------------------------------------
    // `to` is the last day shown; the server is asked up to the day after it.
    AllotHistoryPage HistoryPage(int pageIndex, int allotCate, bool askWarehouses, const QDate &from, const QDate &to,
                                 int relateShopId, const TransferWait &wait);
    NewAllotBill NewBill();
    AllotBill LoadBill(int billId);
    // The server's transfer price of a product for a shop; nothing when the
    // call failed. A negative price means the product has none.
    std::optional<double> AllotPrice(int localProductId, int destShopId);
    // The price a product gets on a new bill: the transfer price, else what
    // the inheritance mode names.
    static double ProposedPrice(const AllotProduct &product, double allotPrice, int priceMode);
    QList<WarehouseTransfer> WarehouseTransfers();

    // ---- local data ------------------------------------------------------------------
    // Active products with a global code, with their category and unit.
    QList<AllotProduct> OfferedProducts();
    int GlobalKeyOf(int localProductId);
    // Raises the add checks' texts, in their order.
    void CheckNewLine(const AllotProduct *product, double amount, const QList<AllotLine> &lines);

    // ---- moves -----------------------------------------------------------------------
    // Books the allot-out bill and commits the bill on the server; the
    // server's id comes back in bill.id. Raises the server's refusal (the
    // bill voided) or, for a lost answer, PendingText (the bill kept).
    Outcome Commit(AllotBill &bill, bool print);
    // Cancels on the server, then voids this shop's allot-out bills.
    Outcome Cancel(const AllotBill &bill);
    // Books the allot-in bill at the lines' prices and confirms on the server.
    Outcome Confirm(const AllotBill &bill, const QList<AllotLine> &lines, bool print);
    Outcome ConfirmWarehouse(const WarehouseTransfer &transfer);

    // Prints the stock bill a move booked for the transfer `code` (after a
    // commit the allot-out bill, after a confirmation the allot-in bill);
    // raises the printer's text. Nothing without a printer.
    void SetPrinter(IAllotBillPrinter *printer) { m_printer = printer; }
    void PrintBooked(bool allotIn, const QString &code);

    // ---- repair ----------------------------------------------------------------------
    // Settles every journal row the server can say something about; answers
    // how many are still open. Never raises for a server that cannot be reached.
    int Reconcile();
    int PendingCount() { return m_journal.PendingCount(); }
    AllotJournal &Journal() { return m_journal; }

    QDate BusinessDate() const { return m_now().date(); }

    // The product categories as "code.name", by code.
    PickList ProductCategories();
    static QString StatusText(int status);
    static QString PendingText(const QString &error);
    static QList<AllotStockLine> StockLines(const QList<AllotLine> &lines);

private:
    AllotLine lineFrom(const QHash<QString, QVariant> &row);
    // Refuses lines this shop cannot book: a product it does not have, a
    // quantity not above zero, a negative price.
    static void checkIncomingLines(const QList<AllotLine> &lines);
    Outcome confirmIn(int kind, int serverId, const QString &code, const QString &annex, bool print,
                      const QList<AllotLine> &lines, const QString &remark);
    // The newest valid allot-in bill this shop holds under a transfer's
    // code; 0 when it holds none.
    int newestAllotIn(const QString &code);
    // The state the server gives a committed bill of this shop (-1 none).
    int committedStatus(const AllotJournal::Entry &entry);
    bool settle(const AllotJournal::Entry &entry);

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    ITransferCall &m_call;
    IAllotStock &m_stock;
    std::function<QDateTime()> m_now;
    AllotJournal m_journal;
    IAllotBillPrinter *m_printer = nullptr;
};

} // namespace quellix
