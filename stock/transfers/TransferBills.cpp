/*
 * Moves goods between this shop and others, keeping the local stock bills in step with the
 * server's transfers. Commit and confirmIn book stock and add a journal row in one transaction,
 * then call the server: acceptance drops the row, refusal voids the booking and drops the row, and
 * a lost answer leaves both. Cancel asks the server first and voids the stock afterwards.
 * Reconcile walks the rows left over, and settle asks the server what became of each step and
 * finishes it. No server call is made inside a local transaction opened here.
 */
#include "TransferBills.h"

#include "TransferReply.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Money.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

#include <cmath>

namespace quellix {

namespace {

// Sent to the server as the page size and used again to work out the page count, so both places
// must use the same value.
constexpr int kHistoryLines = 24;

// Shown when the user ends the wait on a step that changes the server's data, where the outcome is
// then unknown.
const QString kEndedMayComplete = QStringLiteral("操作已被人工终止，操作可能已被完成或在随后被完成");
const QString kAlreadyConfirmed = QStringLiteral("调拨单已不能确认");


// A line whose quantity or money is no number is refused before anything
// is booked or sent.
void requireAmounts(const QList<AllotLine> &lines)
{
    for (const AllotLine &l : lines)
        if (!Money::isValidAmount(l.amount) || !Money::isValidAmount(l.money))
            throw Exception(Money::wrongAmountText());
}

// A quantity above zero and a money not below zero, both finite.
void requireSigns(const AllotLine &l)
{
    // Written as a negated comparison so that NaN is refused too, since NaN > 0 is false. Infinity
    // passes that test and needs isfinite.
    if (!(l.amount > 0) || !std::isfinite(l.amount))
        throw Exception(QStringLiteral("调拨的产品数量数值有误"));
    // Money of 0 is accepted, so goods may move at no value.
    if (!(l.money >= 0) || !std::isfinite(l.money))
        throw Exception(QStringLiteral("调拨的产品金额不能为负数"));
}

// Serves both the history's warehouse set and a new bill's destination shops, which carry the name
// in the same field.
QList<AllotShop> shopsOf(const QList<TransferReply::Row> &rows)
{
    QList<AllotShop> shops;
    for (const auto &r : rows)
        shops.append({TransferReply::ToInt(r.value(QStringLiteral("intID"))), r.value(QStringLiteral("vhrWarehouseName")).toString()});
    return shops;
}

} // namespace

// The journal gets the same connection, which lets its rows share the transactions opened here,
// and the same clock.
TransferBills::TransferBills(DbConnection &db, Tdm_DAO &dao, ITransferCall &call, IAllotStock &stock,
                             std::function<QDateTime()> now)
    : m_db(db), m_dao(dao), m_call(call), m_stock(stock), m_now(now), m_journal(db, now)
{
}

PickList TransferBills::ProductCategories()
{
    PickList list;
    m_dao.GetProductCategoryList(list);
    return list;
}

QString TransferBills::StatusText(int status)
{
    // These are the server's intCompleteStatus values. settle tests the same numbers, so a change
    // of meaning has to be made in both places.
    switch (status) {
    case 1:
        return QStringLiteral("已完成");
    case 2:
        return QStringLiteral("已取消");
    case 3:
        return QStringLiteral("待确认");
    default:
        return QString();
    }
}

QString TransferBills::PendingText(const QString &error)
{
    // The text is raised inside a TransferNoAnswer, so the caller can still tell an unknown
    // outcome from a refusal.
    return QStringLiteral("服务端没有答复(%1)，本店的库存单据已保留为待核对，下次打开调拨记录时将与服务端核对").arg(error);
}

QList<AllotStockLine> TransferBills::StockLines(const QList<AllotLine> &lines)
{
    // Lines are numbered afresh from 1 instead of taking the server's line ids: three lines get 1,
    // 2 and 3.
    QList<AllotStockLine> stock;
    int n = 0;
    for (const AllotLine &l : lines)
        stock.append({++n, l.localItemId, l.productName, l.cateName, l.unit, l.amount, l.Price(), l.money,
                      l.unitChangeRate > 0 ? l.unitChangeRate : 1.0});
    return stock;
}

// ---- the server's data -----------------------------------------------------------------

AllotHistoryPage TransferBills::HistoryPage(int pageIndex, int allotCate, bool askWarehouses, const QDate &from,
                                            const QDate &to, int relateShopId, const TransferWait &wait)
{
    // Pages count from 0. For a single day, such as 5 March to 5 March, SDate is the 5th and EDate
    // the 6th.
    const QString params = TransferReply::Params({
        {QStringLiteral("PageIndex"), QString::number(pageIndex)},
        {QStringLiteral("PageLines"), QString::number(kHistoryLines)},
        {QStringLiteral("AllotCate"), QString::number(allotCate)},
        {QStringLiteral("RequestWarehouseSet"), askWarehouses ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("SDate"), from.toString(QStringLiteral("yyyy-MM-dd"))},
        // The server takes the end as the first day not shown.
        {QStringLiteral("EDate"), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("RelateShopID"), QString::number(relateShopId)}});
    const QDomDocument reply = m_call.Call(QStringLiteral("store_getshopproductallotinfopage"), params, wait);
    TransferReply::Require(reply);
    AllotHistoryPage page;
    // The flag lets the caller tell an empty warehouse list from one that was not asked for.
    if (askWarehouses) {
        page.warehousesAsked = true;
        page.warehouses = shopsOf(TransferReply::Records(reply, QStringLiteral("WarehouseSet")));
        page.canRequestSource = TransferReply::RootAttribute(reply, QStringLiteral("CanRequestAllotSource")).toInt() != 0;
    }
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("AllotInfoPage"))) {
        AllotHistoryRow row;
        row.id = TransferReply::ToInt(r.value(QStringLiteral("intID")));
        row.createTime = TransferReply::ToTime(r.value(QStringLiteral("dtmCreateTime")));
        row.billCode = r.value(QStringLiteral("vhrBillCode")).toString();
        row.annexCode = r.value(QStringLiteral("vhrAnnexCode")).toString();
        row.billDate = TransferReply::ToDate(r.value(QStringLiteral("dtmBillDate")));
        row.type = r.value(QStringLiteral("vhrType")).toString();
        row.status = TransferReply::ToInt(r.value(QStringLiteral("intCompleteStatus")));
        row.sourShopName = r.value(QStringLiteral("vhrSourShopName")).toString();
        row.destShopName = r.value(QStringLiteral("vhrDestShopName")).toString();
        row.inMoney = TransferReply::ToNumber(r.value(QStringLiteral("decInMoney")));
        row.outMoney = TransferReply::ToNumber(r.value(QStringLiteral("decOutMoney")));
        page.rows.append(row);
    }
    page.recordCount = TransferReply::RootAttribute(reply, QStringLiteral("RecordCount")).toInt();
    // Rounds up: 48 records give 71 / 24 = 2 pages, 49 give 72 / 24 = 3, and none give 23 / 24 =
    // 0.
    page.pageCount = (page.recordCount + kHistoryLines - 1) / kHistoryLines;
    return page;
}

NewAllotBill TransferBills::NewBill()
{
    // Bill id 0 asks for the starting data of a new bill: its code, the price mode and the shops
    // it can go to.
    const QDomDocument reply =
        m_call.Call(QStringLiteral("store_getproductallotbilldetails"), TransferReply::Params({{QStringLiteral("BillID"), QStringLiteral("0")}}),
                    TransferWait::behind(QString(), 3, QStringLiteral("操作已被人工终止")));
    TransferReply::Require(reply);
    NewAllotBill bill;
    bill.billCode = TransferReply::RootAttribute(reply, QStringLiteral("NewBillCode"));
    bill.priceMode = TransferReply::RootAttribute(reply, QStringLiteral("AllotPriceInheritedMode")).toInt();
    bill.destShops = shopsOf(TransferReply::Records(reply, QStringLiteral("DestShopSet")));
    return bill;
}

AllotLine TransferBills::lineFrom(const QHash<QString, QVariant> &row)
{
    // Resolves the server's row to a product of this shop, first by the global key, then by the
    // public code, and last by checking that the product row exists. When nothing fits,
    // localItemId ends as 0, which checkIncomingLines refuses.
    AllotLine line;
    line.id = TransferReply::ToInt(row.value(QStringLiteral("intID")));
    line.globalItemId = TransferReply::ToInt(row.value(QStringLiteral("intItemID")));
    line.globalCode = row.value(QStringLiteral("vhrGlobalCode")).toString().trimmed();
    line.sentName = row.value(QStringLiteral("vhrProductName")).toString().trimmed();
    line.localItemId = line.globalItemId > 0 ? m_dao.LocalKeyOfGlobal(TransferReply::kProductKeyTable, line.globalItemId) : 0;
    if (!line.globalCode.isEmpty()) {
        // The public code is the product's identity across the chain: a key
        // that leads to a product of another code here is not taken.
        const QString codeOfKey = line.localItemId > 0
                                      ? m_db.scalar(QStringLiteral("select ifnull(vhrGlobalCode, '') from ProductItem where intID=?"),
                                                    {line.localItemId})
                                            .toString()
                                      : QString();
        // A local product without a public code is accepted on the key alone. If the key leads to
        // a product coded A1 while the row says B2, that product is dropped and the one coded B2
        // is taken instead.
        if (line.localItemId <= 0 || (!codeOfKey.isEmpty() && codeOfKey != line.globalCode)) {
            // Looked up by the code only when the key does not lead to it.
            const QVariant byCode = m_db.scalar(QStringLiteral("select intID from ProductItem where vhrGlobalCode=? and intDataType=1"
                                                               " order by bitIsStop, intID limit 1"),
                                                {line.globalCode});
            // The sort puts products with bitIsStop 0 before those with 1, then takes the lowest
            // id; no match gives 0.
            line.localItemId = byCode.isValid() && !byCode.isNull() ? byCode.toInt() : 0;
        }
    }
    line.unit = row.value(QStringLiteral("vhrUnit")).toString();
    line.amount = TransferReply::ToNumber(row.value(QStringLiteral("decAmount")));
    line.money = TransferReply::ToNumber(row.value(QStringLiteral("decMoney")));
    const double rate = TransferReply::ToNumber(row.value(QStringLiteral("decUnitChangeRate")));
    // A missing or non-positive rate becomes 1, so later code can rely on a positive rate.
    line.unitChangeRate = rate > 0 ? rate : 1.0;
    if (line.localItemId > 0) {
        // Name and category come from this shop's own product, which may be named differently from
        // the one sent.
        QSqlQuery q = m_db.query(QStringLiteral("select a.vhrName, ifnull(c.vhrName, '') from ProductItem a"
                                                " left join BaseData c on c.intID=a.intProItemType where a.intID=?"),
                                 {line.localItemId});
        if (q.next()) {
            line.productName = q.value(0).toString();
            line.cateName = q.value(1).toString();
        } else {
            // The key can lead to a product row that no longer exists; the line then counts as
            // unmatched.
            line.localItemId = 0;
        }
    }
    // An unmatched line still shows the name the server sent, so the user can see which product is
    // lacking.
    if (line.localItemId <= 0)
        line.productName = line.sentName;
    return line;
}

AllotBill TransferBills::LoadBill(int billId)
{
    const QDomDocument reply = m_call.Call(QStringLiteral("store_getproductallotbilldetails"),
                                           TransferReply::Params({{QStringLiteral("BillID"), QString::number(billId)}}),
                                           TransferWait::behind(QString(), 3, QStringLiteral("操作已被人工终止")));
    TransferReply::Require(reply);
    const QList<TransferReply::Row> head = TransferReply::Records(reply, QStringLiteral("BillBasicInfo"));
    // Without a header row there is no status to go by. When settle is the caller, this exception
    // keeps the journal row for a later attempt.
    if (head.isEmpty())
        throw Exception(QStringLiteral("调拨单不存在"));
    const TransferReply::Row &h = head.first();
    AllotBill bill;
    bill.id = TransferReply::ToInt(h.value(QStringLiteral("intID")));
    bill.billCode = h.value(QStringLiteral("vhrBillCode")).toString();
    bill.annexCode = h.value(QStringLiteral("vhrAnnexCode")).toString();
    bill.billDate = TransferReply::ToDate(h.value(QStringLiteral("dtmBillDate")));
    bill.sourShopId = TransferReply::ToInt(h.value(QStringLiteral("intSourShopID")));
    bill.sourShopName = h.value(QStringLiteral("vhrSourShopName")).toString();
    bill.destShopId = TransferReply::ToInt(h.value(QStringLiteral("intDestShopID")));
    bill.destShopName = h.value(QStringLiteral("vhrDestShopName")).toString();
    bill.note = h.value(QStringLiteral("vhrNote")).toString();
    bill.totalMoney = TransferReply::ToNumber(h.value(QStringLiteral("decTotalMoney")));
    bill.status = TransferReply::ToInt(h.value(QStringLiteral("intCompleteStatus")));
    bill.canCancel = TransferReply::ToInt(h.value(QStringLiteral("intCanCancel"))) != 0;
    bill.canConfirm = TransferReply::ToInt(h.value(QStringLiteral("intCanAllotConfirm"))) != 0;
    // Each line is matched to a local product as it is read, so the result reflects the products
    // this shop has now.
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("AllotItemSet")))
        bill.lines.append(lineFrom(r));
    return bill;
}

std::optional<double> TransferBills::AllotPrice(int localProductId, int destShopId)
{
    // Looked up before the try block, so an error from this local lookup reaches the caller
    // instead of turning into "no price".
    const int key = GlobalKeyOf(localProductId);
    try {
        const QDomDocument reply = m_call.Call(QStringLiteral("store_getproductallotprice"),
                                               TransferReply::Params({{QStringLiteral("ItemID"), QString::number(key)},
                                                                      {QStringLiteral("ShopID"), QString::number(destShopId)}}),
                                               TransferWait::none());
        QString cause;
        // A refusal gives no price, just as a lost answer does below: TransferNoAnswer derives
        // from Exception and is caught there. Asking for a price books nothing, so no journal row
        // is needed.
        if (!TransferReply::Succeeded(reply, cause))
            return std::nullopt;
        bool ok = false;
        const double price = TransferReply::RootAttribute(reply, QStringLiteral("AllotPrice")).toDouble(&ok);
        return ok ? std::optional<double>(price) : std::nullopt;
    } catch (const Exception &) {
        // A price that does not come leaves the entry's price as it is.
        return std::nullopt;
    }
}

double TransferBills::ProposedPrice(const AllotProduct &product, double allotPrice, int priceMode)
{
    // A price of 0 counts as a real price; only a negative one falls back to the mode. With -1,
    // mode 1 proposes the outPrice, mode 2 the costPrice and other modes 0.
    if (allotPrice >= 0)
        return allotPrice;
    switch (priceMode) {
    case 1:
        return product.outPrice;
    case 2:
        return product.costPrice;
    default:
        return 0;
    }
}

QList<WarehouseTransfer> TransferBills::WarehouseTransfers()
{
    const QDomDocument reply =
        m_call.Call(QStringLiteral("Store_GetShopAllotProductOperateSet"), QString(), TransferWait::none());
    TransferReply::Require(reply, QStringLiteral("从服务端取得产品调拨数据失败："));
    QList<WarehouseTransfer> transfers;
    // Transfers and their products arrive as two flat sets. All transfers are collected first, so
    // that the second loop can attach each product to its owner.
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("AllotOperateSet/RecordSet"))) {
        WarehouseTransfer t;
        t.id = TransferReply::ToInt(r.value(QStringLiteral("intID")));
        t.billCode = r.value(QStringLiteral("vhrBillCode")).toString();
        t.annexCode = r.value(QStringLiteral("vhrAnnexCode")).toString();
        t.billDate = TransferReply::ToDate(r.value(QStringLiteral("dtmBillDate")));
        t.totalMoney = TransferReply::ToNumber(r.value(QStringLiteral("decTotalMoney")));
        t.productCount = TransferReply::ToInt(r.value(QStringLiteral("intProductCount")));
        transfers.append(t);
    }
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("AllotProductSet/RecordSet"))) {
        const int owner = TransferReply::ToInt(r.value(QStringLiteral("intWHOptID")));
        // A product row whose owner is not among the transfers is left out.
        for (WarehouseTransfer &t : transfers)
            if (t.id == owner)
                t.lines.append(lineFrom(r));
    }
    return transfers;
}

// ---- local data ---------------------------------------------------------------------------

QList<AllotProduct> TransferBills::OfferedProducts()
{
    QList<AllotProduct> products;
    // A product needs a public code to be offered, because the receiving shop matches by it. Null,
    // empty and blank codes are all left out.
    QSqlQuery q = m_db.query(QStringLiteral(
        "select a.intID, a.vhrCode, a.vhrName, ifnull(c.vhrName, ''), ifnull(u.vhrName, ''), ifnull(a.vhrBarCode, ''),"
        " ifnull(a.intProItemType, 0), ifnull(a.decTotalAmount, 0), ifnull(a.decOutPrice, 0), ifnull(a.decCostPrice, 0)"
        " from ProductItem a left join BaseData c on c.intID=a.intProItemType left join BaseData u on u.intID=a.intUnit"
        " where a.intDataType=1 and a.bitIsStop=0 and ifnull(trim(a.vhrGlobalCode), '')<>'' order by a.vhrCode"));
    while (q.next()) {
        AllotProduct p;
        p.id = q.value(0).toInt();
        p.code = q.value(1).toString();
        p.name = q.value(2).toString();
        p.cateName = q.value(3).toString();
        p.unit = q.value(4).toString();
        p.barCode = q.value(5).toString();
        p.cateId = q.value(6).toInt();
        p.stock = q.value(7).toDouble();
        p.outPrice = q.value(8).toDouble();
        p.costPrice = q.value(9).toDouble();
        products.append(p);
    }
    return products;
}

// CheckNewLine and Commit take an answer of 0 or less as "no global key" and refuse the product.
int TransferBills::GlobalKeyOf(int localProductId) { return m_dao.GlobalKeyOfLocal(TransferReply::kProductKeyTable, localProductId); }

void TransferBills::CheckNewLine(const AllotProduct *product, double amount, const QList<AllotLine> &lines)
{
    if (!product)
        throw Exception(QStringLiteral("尚未现在调拨的产品"));
    if (!(amount > 0) || !Money::isValidAmount(amount))
        throw Exception(QStringLiteral("调拨的产品数量数值有误"));
    // Compared with the stock in the product handed in, not with a fresh read. With a stock of 5,
    // an amount of 5 passes and 5.5 is refused.
    if (amount > product->stock)
        throw Exception(QStringLiteral("调拨数量不得大于库存数量"));
    for (const AllotLine &l : lines)
        if (l.localItemId == product->id)
            throw Exception(QStringLiteral("一个产品项目在一个调拨单里只能出现一次"));
    // Caught here while the line is being entered; Commit looks again for lines that carry no key.
    if (GlobalKeyOf(product->id) <= 0)
        throw Exception(QStringLiteral("将加入调拨的这个项目有问题，可能是客服端服务端对应关系有某种问题，请进行调整"));
}

// ---- moves ----------------------------------------------------------------------------------

TransferBills::Outcome TransferBills::Commit(AllotBill &bill, bool print)
{
    // Everything that can be refused locally is checked before the booking, and the server is
    // called only after it. NotBooked means that the stock module declined and the server was not
    // asked.
    if (bill.destShopId <= 0)
        throw Exception(QStringLiteral("尚未指定调拨目的店铺"));
    if (bill.lines.isEmpty())
        throw Exception(QStringLiteral("尚未指定调拨的产品"));
    requireAmounts(bill.lines);
    // The request is built before anything is booked: a product that lost
    // its global key stops the bill here, with nothing to undo.
    MemTable items;
    // appendRecord below fills the fields by position, so its values must follow the order in
    // which the fields are added here.
    items.addField(QStringLiteral("intItemID"), FieldType::Integer);
    items.addField(QStringLiteral("vhrUnit"), FieldType::WideString, 10);
    items.addField(QStringLiteral("decAmount"), FieldType::Float);
    items.addField(QStringLiteral("decPrice"), FieldType::Float);
    items.addField(QStringLiteral("decMoney"), FieldType::Float);
    items.addField(QStringLiteral("vhrGlobalCode"), FieldType::WideString, 50);
    items.addField(QStringLiteral("vhrProductName"), FieldType::WideString, 100);
    items.open();
    double total = 0;
    for (AllotLine &l : bill.lines) {
        requireSigns(l);
        total += l.money;
        // The key found is stored in the caller's bill, whose lines this loop changes in place.
        if (l.globalItemId <= 0)
            l.globalItemId = GlobalKeyOf(l.localItemId);
        if (l.globalItemId <= 0)
            throw Exception(QStringLiteral("将加入调拨的这个项目有问题，可能是客服端服务端对应关系有某种问题，请进行调整"));
        // The receiving shop keeps its own rows: the public code and the name
        // go with the key so that it finds its own product or names the one
        // it lacks.
        QSqlQuery own = m_db.query(QStringLiteral("select ifnull(vhrGlobalCode, ''), vhrName from ProductItem where intID=?"),
                                   {l.localItemId});
        // The public code is taken from the local product whenever its row is found, while a name
        // already on the line is kept.
        if (own.next()) {
            l.globalCode = own.value(0).toString().trimmed();
            if (l.productName.isEmpty())
                l.productName = own.value(1).toString();
        }
        items.appendRecord({l.globalItemId, l.unit, l.amount, l.Price(), l.money, l.globalCode, l.productName});
    }
    if (!(bill.totalMoney >= 0) || !std::isfinite(bill.totalMoney) || total < 0)
        throw Exception(QStringLiteral("调拨的产品金额不能为负数"));
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("AllotBill"), QStringLiteral("gb2312"));
    Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), items);
    const QString params = TransferReply::Params({
        {QStringLiteral("DestShopID"), QString::number(bill.destShopId)},
        {QStringLiteral("SourShopID"), QStringLiteral("0")},
        {QStringLiteral("BillCode"), bill.billCode},
        {QStringLiteral("AnnexCode"), bill.annexCode},
        {QStringLiteral("Note"), bill.note},
        {QStringLiteral("TotalMoney"), TransferReply::Number(bill.totalMoney)},
        {QStringLiteral("BillDate"), bill.billDate.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("ItemDetails"), Tvx_XMLTools::DecodeXmlBytes(Tvx_XMLTools::XmlToBytes(doc))}});

    // Declared outside the block because the row is settled after the booking transaction has
    // ended.
    int journalId = 0;
    {
        // The block ends the transaction before the server call, so a long wait does not hold it
        // open.
        DbTransaction tx(m_db);
        if (!m_stock.BookAllotOut(bill.billCode, bill.annexCode, print, StockLines(bill.lines),
                                  QStringLiteral("调拨到:%1").arg(bill.destShopName))) {
            tx.rollback();
            return Outcome::NotBooked;
        }
        // The server id is 0 because the server names its bill only in the reply. After a lost
        // answer committedStatus therefore searches by code, date and destination shop.
        journalId = m_journal.Add(AllotJournal::CommitOut, bill.billCode, 0, bill.destShopId, bill.billDate);
        tx.commit();
    }
    QDomDocument reply;
    try {
        reply = m_call.Call(QStringLiteral("store_allotbillcommit"), params,
                            TransferWait::behind(QStringLiteral("将调拨单提交到服务端"), 2, kEndedMayComplete));
    } catch (const TransferNoAnswer &e) {
        // The booking is already committed and stays: the server may have taken the bill, and
        // voiding it here would put back goods that have left.
        m_journal.NoteError(journalId, e.message());
        throw TransferNoAnswer(PendingText(e.message()));
    }
    QString cause;
    if (!TransferReply::Succeeded(reply, cause)) {
        // The server has said no, so the booking is undone together with its row. A crash before
        // the commit leaves both in place for Reconcile.
        DbTransaction tx(m_db);
        m_stock.RevokeAllotOut(bill.billCode);
        m_journal.Remove(journalId);
        tx.commit();
        throw Exception(cause);
    }
    bill.id = TransferReply::RootAttribute(reply, QStringLiteral("BillID")).toInt();
    // A crash just before this costs nothing: settle then finds the bill on the server and, unless
    // it was cancelled there, merely drops the row.
    m_journal.Remove(journalId);
    return Outcome::Done;
}

void TransferBills::PrintBooked(bool allotIn, const QString &code)
{
    // None of the moves in this class calls this, so an exception raised by the printer here
    // cannot break off a booking.
    if (m_printer)
        m_printer->PrintAllotBill(allotIn, code);
}

TransferBills::Outcome TransferBills::Cancel(const AllotBill &bill)
{
    // The row is written before the call, so a crash during the wait is remembered. The stock
    // stays booked out until the server agrees; voiding it earlier would show goods as back while
    // the transfer still stands.
    const int journalId = m_journal.Add(AllotJournal::CancelOut, bill.billCode, bill.id, bill.destShopId, bill.billDate);
    QDomDocument reply;
    try {
        reply = m_call.Call(QStringLiteral("store_allotbillcancel"),
                            TransferReply::Params({{QStringLiteral("BillID"), QString::number(bill.id)}}),
                            TransferWait::behind(QStringLiteral("将调拨单作废"), 2, kEndedMayComplete));
    } catch (const TransferNoAnswer &e) {
        m_journal.NoteError(journalId, e.message());
        throw TransferNoAnswer(PendingText(e.message()));
    }
    QString cause;
    if (!TransferReply::Succeeded(reply, cause)) {
        // Nothing was changed in stock yet, so a refusal only has to drop the row.
        m_journal.Remove(journalId);
        throw Exception(cause);
    }
    // Voiding and dropping the row go together. If a crash prevents them, the row survives, and
    // settle voids the bill once it reads status 2.
    DbTransaction tx(m_db);
    m_stock.RevokeAllotOut(bill.billCode);
    m_journal.Remove(journalId);
    tx.commit();
    return Outcome::Done;
}

void TransferBills::checkIncomingLines(const QList<AllotLine> &lines)
{
    // A transfer the server kept without its lines would book an empty
    // stock-in bill and close the transfer for nothing.
    if (lines.isEmpty())
        throw Exception(QStringLiteral("调拨单中没有产品，不能确认调拨"));
    for (const AllotLine &l : lines) {
        // This is the value lineFrom leaves when it found no product. One such line stops the
        // whole transfer before anything is booked.
        if (l.localItemId <= 0) {
            const QString name = l.productName.isEmpty() ? l.sentName : l.productName;
            // The product is named by its chain code, which the shop's people
            // know; the server's own key means nothing to them.
            const QString product = name.isEmpty() ? QStringLiteral("未知产品") : name;
            const QString code = l.globalCode.trimmed();
            // The two-argument arg fills both places in one pass, so a "%2" inside a product name
            // is not mistaken for the code's place.
            throw Exception(code.isEmpty()
                                ? QStringLiteral("本店没有调拨单中的产品“%1”，不能确认调拨，请先在本店建立这个产品").arg(product)
                                : QStringLiteral("本店没有调拨单中的产品“%1”(编码:%2)，不能确认调拨，请先在本店建立这个产品")
                                      .arg(product, code));
        }
        requireSigns(l);
    }
}

TransferBills::Outcome TransferBills::Confirm(const AllotBill &bill, const QList<AllotLine> &lines, bool print)
{
    // The lines are a separate argument, so what is booked may differ from bill.lines; the server
    // is sent only the bill's id.
    checkIncomingLines(lines);
    return confirmIn(AllotJournal::ConfirmIn, bill.id, bill.billCode, bill.annexCode, print, lines,
                     QStringLiteral("从 %1 调拨到本店").arg(bill.sourShopName));
}

TransferBills::Outcome TransferBills::ConfirmWarehouse(const WarehouseTransfer &transfer)
{
    checkIncomingLines(transfer.lines);
    // The separate journal kind matters for the repair: settle looks for this id in the list of
    // waiting transfers, where for ConfirmIn it loads a bill.
    return confirmIn(AllotJournal::ConfirmWarehouseIn, transfer.id, transfer.billCode, transfer.annexCode, false,
                     transfer.lines, QString());
}

TransferBills::Outcome TransferBills::confirmIn(int kind, int serverId, const QString &code, const QString &annex,
                                                bool print, const QList<AllotLine> &lines, const QString &remark)
{
    // Checked before the transaction opens, so a bad number leaves nothing to roll back.
    requireAmounts(lines);
    int journalId = 0;
    int billId = 0;
    {
        // The allot-in bill and the note that it waits for the server's
        // confirmation are one write: a crash after it leaves both, and the
        // next start asks the server which way to settle them.
        DbTransaction tx(m_db);
        // A transfer this shop already took in (a double click, a second
        // workstation, a copy of the bill loaded before the confirmation)
        // is not booked again, and its stock is left as it is.
        if (newestAllotIn(code) > 0) {
            // Nothing has been written yet; this closes the transaction before the error is
            // raised.
            tx.rollback();
            throw Exception(kAlreadyConfirmed);
        }
        if (!m_stock.BookAllotIn(code, annex, print, StockLines(lines), remark)) {
            tx.rollback();
            return Outcome::NotBooked;
        }
        // The booking answers only true or false, so the new bill's id is read back. The check
        // above found no valid bill of this code, which makes the one found now this call's own.
        billId = newestAllotIn(code);
        // The other shop is left as 0, since settle does not use it for either kind of
        // confirmation.
        journalId = m_journal.Add(kind, code, serverId, 0, m_now().date());
        tx.commit();
    }
    QDomDocument reply;
    try {
        // Both kinds use the same verb and parameter; serverId is a bill's id for one and a
        // warehouse transfer's id for the other.
        reply = m_call.Call(QStringLiteral("Store_ProductAllotShopConfirm"),
                            TransferReply::Params({{QStringLiteral("WHOptID"), QString::number(serverId)}}),
                            TransferWait::none());
    } catch (const TransferNoAnswer &e) {
        // The goods stay booked in, because the server may have recorded the confirmation although
        // its answer was lost.
        m_journal.NoteError(journalId, e.message());
        throw TransferNoAnswer(PendingText(e.message()));
    }
    QString cause;
    if (!TransferReply::Succeeded(reply, cause)) {
        // Only the bill this call booked goes: another allot-in bill of
        // the code is not this confirmation's to take back.
        DbTransaction tx(m_db);
        m_stock.RevokeAllotInBill(billId);
        m_journal.Remove(journalId);
        tx.commit();
        throw Exception(QStringLiteral("服务端执行请求出错：") + cause);
    }
    // The server now counts the transfer as confirmed, so the booking stands and needs no repair.
    m_journal.Remove(journalId);
    return Outcome::Done;
}

int TransferBills::newestAllotIn(const QString &code)
{
    // Type 8 is the allot-in bill. Voided bills do not count, so a transfer taken back after a
    // refusal can be confirmed again. With bill 41 voided and 57 valid the answer is 57; with no
    // valid bill max gives null and the answer is 0.
    return m_db.scalar(QStringLiteral("select ifnull(max(intID), 0) from Material_Bill where intBillType=8 and vhrOPKey=?"
                                      " and (intBackOut is null or intBackOut=0)"),
                       {code})
        .toInt();
}

// ---- repair -----------------------------------------------------------------------------------

int TransferBills::committedStatus(const AllotJournal::Entry &entry)
{
    // Reads the history of the row's date and shop page by page until the code turns up. A lost
    // answer raises instead of ending the search, so it is not mistaken for -1, "not on the
    // server".
    for (int page = 0;; ++page) {
        const AllotHistoryPage p = HistoryPage(page, 2, false, entry.billDate, entry.billDate, entry.relateShopId,
                                               TransferWait::none());
        for (const AllotHistoryRow &row : p.rows)
            if (row.billCode == entry.opKey)
                return row.status;
        // With 3 pages this stops after index 2; with a page count of 0 it stops after the first,
        // empty page.
        if (page + 1 >= p.pageCount)
            return -1;
    }
}

bool TransferBills::settle(const AllotJournal::Entry &entry)
{
    // The switch only asks the server and sets these three values; stock and journal are changed
    // after it. An exception on the way therefore leaves the row and its stock bill as they were.
    bool voidOut = false;
    bool voidIn = false;
    QString rekeyTo;
    switch (entry.kind) {
    case AllotJournal::CommitOut: {
        // Not on the server, or cancelled there since: the goods never left.
        const int status = committedStatus(entry);
        // Status 1 or 3 means the server has the bill, completed or waiting, and the booking
        // stays.
        voidOut = status < 0 || status == 2;
        break;
    }
    case AllotJournal::CancelOut:
        // With another status the cancellation did not go through: the goods stay booked out and
        // only the row goes.
        voidOut = LoadBill(entry.serverId).status == 2;
        break;
    case AllotJournal::ConfirmIn:
        // Status 1 is completed. Otherwise the confirmation did not reach the server, and the
        // goods booked in are taken out again.
        voidIn = LoadBill(entry.serverId).status != 1;
        break;
    case AllotJournal::ConfirmWarehouseIn: {
        // A transfer still listed is still waiting for this shop.
        for (const WarehouseTransfer &t : WarehouseTransfers())
            voidIn = voidIn || t.id == entry.serverId;
        break;
    }
    case AllotJournal::RequestToBill: {
        // Still waiting here: the request never became a bill.
        const QDomDocument reply = m_call.Call(QStringLiteral("store_stopallotrequestdisposeinfoset"),
                                               TransferReply::Params({{QStringLiteral("GetCanAllotShopSet"), QStringLiteral("0")}}),
                                               TransferWait::none());
        TransferReply::Require(reply);
        for (const auto &r : TransferReply::Records(reply, QStringLiteral("AllotRequestSet/RecordSet")))
            voidOut = voidOut || TransferReply::ToInt(r.value(QStringLiteral("intID"))) == entry.serverId;
        // This break leaves the switch and skips the search for a bill, as the request is still
        // open.
        if (voidOut)
            break;
        // Turned into a bill: it is the one outgoing bill to the requesting
        // shop since then that no stock bill here is filed under.
        QStringList unfiled;
        for (int page = 0;; ++page) {
            // The request may have become a bill on a later day, so the search runs up to today.
            // The max keeps the range from turning backwards when the clock is behind the row's
            // date.
            const AllotHistoryPage p = HistoryPage(page, 2, false, entry.billDate, std::max(entry.billDate, m_now().date()),
                                                   entry.relateShopId, TransferWait::none());
            // Cancelled bills and those already having an allot-out bill here are passed over. Of
            // bills A (cancelled), B (filed here) and C, only C remains.
            for (const AllotHistoryRow &row : p.rows)
                if (row.status != 2 &&
                    m_db.scalar(QStringLiteral("select count(*) from Material_Bill where intBillType=9 and vhrOPKey=?"),
                                {row.billCode})
                            .toInt() == 0)
                    unfiled << row.billCode;
            if (page + 1 >= p.pageCount)
                break;
        }
        // Picking one of several could file the stock under the wrong transfer, so the row is kept
        // and Reconcile notes this text on it.
        if (unfiled.size() > 1)
            throw Exception(QStringLiteral("无法确定调拨请求对应的调拨单，请人工核对"));
        // No candidate means that no bill is left to account for the goods, so they are put back.
        // A single one gives the stock bill its new code.
        if (unfiled.isEmpty())
            voidOut = true;
        else
            rekeyTo = unfiled.first();
        break;
    }
    default:
        // A kind not known here changes nothing, and its row stays pending.
        return false;
    }
    // The stock change and the removal of the row are one write, so a crash in between leaves the
    // row and the whole step is repeated.
    DbTransaction tx(m_db);
    // rekeyTo and voidOut are never both set, so the voiding below does not miss a bill that was
    // just given a new code.
    if (!rekeyTo.isEmpty())
        m_stock.RekeyAllotOut(entry.opKey, rekeyTo);
    if (voidOut)
        m_stock.RevokeAllotOut(entry.opKey);
    // The row keeps the code but no stock bill id, so the voiding goes by code here, where
    // confirmIn uses the bill's id.
    if (voidIn)
        m_stock.RevokeAllotIn(entry.opKey);
    m_journal.Remove(entry.id);
    tx.commit();
    return true;
}

int TransferBills::Reconcile()
{
    // Pending hands back a finished list, so settle can delete rows while this loop runs. One
    // failing entry does not keep the later ones from being tried.
    for (const AllotJournal::Entry &entry : m_journal.Pending()) {
        try {
            settle(entry);
        } catch (const Exception &e) {
            // The server cannot say yet: the row waits for the next look.
            m_journal.NoteError(entry.id, e.message());
        }
    }
    // Counted afresh, so it covers rows that failed as well as kinds left alone: of three rows
    // with one failure, the answer is 1.
    return m_journal.PendingCount();
}

} // namespace quellix
