#pragma once

#include "AllotJournal.h"
#include "IAllotStock.h"
#include "ITransferCall.h"
#include "TransferBills.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include "data_access/PickList.h"

#include <functional>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// A request of this shop as its list shows it.
struct RequestRow
{
    int id = 0;
    int detailId = 0;          // the request the editor opens
    QString billCode;
    QDateTime createTime, completeTime;
    int itemCount = 0;
    double money = 0;
    int status = 0;
};

struct RequestPage
{
    QList<RequestRow> rows;
    int recordCount = 0;
    int pageCount = 0;
};

// One product of a request.
struct RequestLine
{
    int localItemId = 0;
    int globalItemId = 0;
    int detailId = 0;           // the server's line; 0 for a line added now
    double amount = 0;
    double price = 0;
    double canAllotAmount = 0;  // the warehouse's available quantity when added
    double approveAmount = 0;
    bool approved = false;      // the source set an approved quantity
    QString cateName, code, name, unit;
    double localStock = 0;

    double Money() const { return amount * price; }
    double ApproveMoney() const { return approveAmount * price; }
};

struct AllotRequest
{
    int id = 0;                 // 0 for a new request
    int status = 0;             // 0 while new
    QString billCode;
    QDateTime createTime, completeTime;
    QString backCause;
    QList<RequestLine> lines;
};

// A product the warehouse offers to requests.
struct WarehouseProduct
{
    int globalItemId = 0;
    int localItemId = 0;        // 0: no active local product (cannot be picked)
    int cateId = 0;
    QString name, unit;
    double surplus = 0, locked = 0, price = 0;

    double Available() const { return surplus - locked; }
};

struct RequestReady
{
    QString billCode;
    bool showHeadStock = true;
    QList<WarehouseProduct> products;
};

// A request addressed to this shop, as the source sees it.
struct SourceRequest
{
    int id = 0;
    QString billCode, shopName, annexCode, backCause;
    int shopId = 0;
    QDateTime createTime;
    int itemCount = 0;
    double money = 0;
    QList<RequestLine> lines;
};

struct DisposeList
{
    bool shopsAsked = false;
    QList<AllotShop> shops;
    QList<SourceRequest> requests;
};

// The requests of a chain's shops: a shop asks its head shop or warehouse
// for products (held only on the server), and the shop asked turns a request
// into a transfer bill, booking its allot-out bill first, or returns it.
class TransferRequests
{
public:
    TransferRequests(DbConnection &db, Tdm_DAO &dao, ITransferCall &call, IAllotStock &stock,
                     std::function<QDateTime()> now);

    // ---- the requesting shop -------------------------------------------------------
    // Status 0 all, else a request state; 20 lines a page.
    RequestPage Page(int status, int pageIndex);
    AllotRequest Load(int requestId);
    RequestReady Ready();
    void Commit(const AllotRequest &request);
    void Cancel(int requestId);
    // Merges the quantities picked for one category into the request: 0
    // removes a product, another quantity sets or adds it.
    static void MergePicked(AllotRequest &request, const QList<WarehouseProduct> &picked, const QList<double> &amounts);
    // The product categories as "code.name", by code.
    PickList ProductCategories();
    static QString StatusText(int status);

    // ---- the shop asked ----------------------------------------------------------------
    DisposeList ToDispose(bool askShops);
    SourceRequest LoadAtSource(int requestId);
    // "line,amount" of each line approved at another quantity, joined by ";".
    static QString ApproveAmountSet(const QList<RequestLine> &lines);
    // Books the allot-out bill under "?" + the request's code, turns the
    // request into a bill on the server and files the stock bill under the
    // new bill's code; answers that code. Raises the refusal (the stock bill
    // voided) or TransferNoAnswer (kept until the next look).
    QString TurnIntoBill(const SourceRequest &request, bool print);
    void Return(const SourceRequest &request, const QString &cause);

    // The local product with its names and stock; false when there is none.
    bool FillLocal(RequestLine &line);

private:
    DbConnection &m_db;
    Tdm_DAO &m_dao;
    ITransferCall &m_call;
    IAllotStock &m_stock;
    AllotJournal m_journal;
};

} // namespace quellix
