/*
 * Turns server replies into request structures and sends back what the user decides, for the shop
 * that asks and for the shop asked. Load and LoadAtSource tie the server's product ids to local
 * products through FillLocal, and Ready does so with its own query. Ready supplies the products on
 * offer, MergePicked edits a request in memory with them, and Commit sends it. Refusals are thrown
 * by Require, except in TurnIntoBill, which must first undo its local booking. That method joins
 * stock, journal and server, and its order of steps keeps them in agreement.
 */
#include "TransferRequests.h"

#include "TransferReply.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// Sets the start index, the page size sent and the page count in Page, which must all use the same
// value.
constexpr int kRequestLines = 20;

} // namespace

// The journal works on the same connection as this class, so its entries commit or roll back
// together with the stock booking inside TurnIntoBill's transactions.
TransferRequests::TransferRequests(DbConnection &db, Tdm_DAO &dao, ITransferCall &call, IAllotStock &stock,
                                   std::function<QDateTime()> now)
    : m_db(db), m_dao(dao), m_call(call), m_stock(stock), m_journal(db, std::move(now))
{
}

PickList TransferRequests::ProductCategories()
{
    PickList list;
    m_dao.GetProductCategoryList(list);
    return list;
}

// Status 0, which a new request carries, and unknown values give an empty text.
QString TransferRequests::StatusText(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("未处理");
    case 2:
        return QStringLiteral("已作废");
    case 3:
        return QStringLiteral("已处理");
    case 4:
        return QStringLiteral("已退回");
    default:
        return QString();
    }
}

// Callers may ignore the result: a line without a local product keeps its server ids, quantity and
// price, and is told apart by localItemId 0.
bool TransferRequests::FillLocal(RequestLine &line)
{
    // A local id already set wins; the key map is asked only when there is none and the global id
    // is usable.
    if (line.localItemId <= 0 && line.globalItemId > 0)
        line.localItemId = m_dao.LocalKeyOfGlobal(TransferReply::kProductKeyTable, line.globalItemId);
    if (line.localItemId <= 0)
        return false;
    // The left joins and ifnull keep a product that has no category or unit, with empty texts in
    // their place. A stopped product gives no row.
    QSqlQuery q = m_db.query(QStringLiteral("select a.vhrCode, a.vhrName, ifnull(c.vhrName, ''), ifnull(u.vhrName, ''),"
                                            " ifnull(a.decTotalAmount, 0) from ProductItem a"
                                            " left join BaseData c on c.intID=a.intProItemType"
                                            " left join BaseData u on u.intID=a.intUnit where a.intID=? and a.bitIsStop=0"),
                             {line.localItemId});
    if (!q.next()) {
        // Clears an id that was mapped but belongs to a stopped or absent product, so that a
        // positive localItemId means an active one after this call.
        line.localItemId = 0;
        return false;
    }
    line.code = q.value(0).toString();
    line.name = q.value(1).toString();
    line.cateName = q.value(2).toString();
    line.unit = q.value(3).toString();
    line.localStock = q.value(4).toDouble();
    return true;
}

// ---- the requesting shop ------------------------------------------------------------

RequestPage TransferRequests::Page(int status, int pageIndex)
{
    // pageIndex counts from 0: page 2 starts at record 40.
    const QDomDocument reply = m_call.Call(QStringLiteral("Store_GetShopProductAllotReuqestBillSheetPage"),
                                           TransferReply::Params({{QStringLiteral("Status"), QString::number(status)},
                                                                  {QStringLiteral("StartIndex"), QString::number(pageIndex * kRequestLines)},
                                                                  {QStringLiteral("PageLines"), QString::number(kRequestLines)}}),
                                           TransferWait::none());
    TransferReply::Require(reply);
    RequestPage page;
    // The count comes from the set's attribute because the rows hold just the requested page.
    page.recordCount = reply.documentElement().firstChildElement(QStringLiteral("AllotRequestSet"))
                           .attribute(QStringLiteral("RecordCount")).toInt();
    // Rounds up: 41 records give (41 + 19) / 20 = 3 pages, 40 give 2, and none give 0.
    page.pageCount = (page.recordCount + kRequestLines - 1) / kRequestLines;
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("AllotRequestSet"))) {
        RequestRow row;
        row.id = TransferReply::ToInt(r.value(QStringLiteral("intID")));
        row.detailId = TransferReply::ToInt(r.value(QStringLiteral("intDetailID")));
        row.billCode = r.value(QStringLiteral("vhrBillCode")).toString();
        row.createTime = TransferReply::ToTime(r.value(QStringLiteral("dtmCreateTime")));
        row.completeTime = TransferReply::ToTime(r.value(QStringLiteral("dtmCompleteTime")));
        row.itemCount = TransferReply::ToInt(r.value(QStringLiteral("intItemCount")));
        row.money = TransferReply::ToNumber(r.value(QStringLiteral("decMoney")));
        row.status = TransferReply::ToInt(r.value(QStringLiteral("intStatus")));
        page.rows.append(row);
    }
    return page;
}

AllotRequest TransferRequests::Load(int requestId)
{
    const QDomDocument reply = m_call.Call(QStringLiteral("Store_GetAllotRequestBillDetails"),
                                           TransferReply::Params({{QStringLiteral("BillID"), QString::number(requestId)}}),
                                           TransferWait::none());
    TransferReply::Require(reply);
    // The head of the bill is read from attributes of the reply's root, the lines from the record
    // set below it.
    AllotRequest request;
    request.id = requestId;
    request.billCode = TransferReply::RootAttribute(reply, QStringLiteral("vhrBillCode"));
    request.createTime = TransferReply::ToTime(TransferReply::RootAttribute(reply, QStringLiteral("dtmCreateTime")));
    request.completeTime = TransferReply::ToTime(TransferReply::RootAttribute(reply, QStringLiteral("dtmCompleteTime")));
    request.status = TransferReply::RootAttribute(reply, QStringLiteral("intStatus")).toInt();
    request.backCause = TransferReply::RootAttribute(reply, QStringLiteral("vhrBackCause"));
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("ItemSet/RecordSet"))) {
        RequestLine line;
        line.globalItemId = TransferReply::ToInt(r.value(QStringLiteral("intItemID")));
        // Commit sends this id back as intDetailID, which ties an edited line to the server's own;
        // lines added by MergePicked carry 0.
        line.detailId = TransferReply::ToInt(r.value(QStringLiteral("intID")));
        line.amount = TransferReply::ToNumber(r.value(QStringLiteral("decAmount")));
        line.price = TransferReply::ToNumber(r.value(QStringLiteral("decPrice")));
        // The result is not checked, so a product unknown here still stays in the request and is
        // sent again by Commit with its global id.
        FillLocal(line);
        request.lines.append(line);
    }
    return request;
}

RequestReady TransferRequests::Ready()
{
    const QDomDocument reply = m_call.Call(QStringLiteral("store_shopallotrequestbillcreateready"), QString(),
                                           TransferWait::behind(QStringLiteral("从服务器下载用于申请调拨的数据"), 0,
                                                                QStringLiteral("已手工终止了操作")));
    TransferReply::Require(reply);
    RequestReady ready;
    ready.billCode = TransferReply::RootAttribute(reply, QStringLiteral("BillCode"));
    // The attribute node is fetched to tell a missing attribute from one set to 0: missing shows
    // the head stock, while 0 or text that is not a number hides it.
    const QDomAttr show = reply.documentElement().attributeNode(QStringLiteral("SubShopCanShowHeadStock"));
    ready.showHeadStock = show.isNull() || show.value().trimmed().toInt() != 0;
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("AllotVolidItemSet/RecordSet"))) {
        WarehouseProduct p;
        p.globalItemId = TransferReply::ToInt(r.value(QStringLiteral("intItemID")));
        p.surplus = TransferReply::ToNumber(r.value(QStringLiteral("decStoreAmountSurplus")));
        p.locked = TransferReply::ToNumber(r.value(QStringLiteral("decAllotLockAmount")));
        p.price = TransferReply::ToNumber(r.value(QStringLiteral("decAllotPrice")));
        // A missing or zero global id skips the key map and leaves the product without a local
        // one.
        const int local = p.globalItemId > 0 ? m_dao.LocalKeyOfGlobal(TransferReply::kProductKeyTable, p.globalItemId) : 0;
        if (local > 0) {
            // Only an active local product can be picked; it brings its category.
            QSqlQuery q = m_db.query(QStringLiteral("select ifnull(a.intProItemType, 0), a.vhrName, ifnull(u.vhrName, '')"
                                                    " from ProductItem a left join BaseData u on u.intID=a.intUnit"
                                                    " where a.intID=? and a.bitIsStop=0 and a.intDataType=1"),
                                     {local});
            if (q.next()) {
                p.localItemId = local;
                p.cateId = q.value(0).toInt();
                p.name = q.value(1).toString();
                p.unit = q.value(2).toString();
            }
        }
        // Added even when no active local product was found; localItemId then stays 0, and name,
        // unit and category stay at their defaults.
        ready.products.append(p);
    }
    return ready;
}

// Changes the request in memory only; nothing reaches the server before Commit. The two lists are
// paired by position, and entries beyond the shorter one are ignored.
void TransferRequests::MergePicked(AllotRequest &request, const QList<WarehouseProduct> &picked, const QList<double> &amounts)
{
    for (int i = 0; i < picked.size() && i < amounts.size(); ++i) {
        const WarehouseProduct &p = picked[i];
        const double amount = amounts[i];
        int at = -1;
        // Lines are matched by local id, so both the request and the picked products need theirs
        // filled. With duplicates the last match is taken.
        for (int l = 0; l < request.lines.size(); ++l)
            if (request.lines[l].localItemId == p.localItemId)
                at = l;
        if (at >= 0) {
            if (amount == 0) {
                request.lines.removeAt(at);
            } else {
                // The picked quantity replaces the old one and is not added to it: a line of 5
                // picked again at 3 becomes 3. The line keeps its earlier price, but the available
                // quantity is refreshed.
                request.lines[at].amount = amount;
                request.lines[at].canAllotAmount = p.Available();
            }
        } else if (amount != 0) {
            RequestLine line;
            line.localItemId = p.localItemId;
            line.globalItemId = p.globalItemId;
            line.price = p.price;
            line.amount = amount;
            // Surplus 10 with 4 locked gives 6. The figure is stored for the caller; the amount is
            // not limited to it here.
            line.canAllotAmount = p.Available();
            line.name = p.name;
            line.unit = p.unit;
            request.lines.append(line);
        }
    }
}

void TransferRequests::Commit(const AllotRequest &request)
{
    // Refused before any call, so an empty request never reaches the server.
    if (request.lines.isEmpty())
        throw Exception(QStringLiteral("未设置申请调拨的产品项目"));
    // The lines go through a table because the XML writer works on data sets. Values are appended
    // by position, so their order must follow the addField calls.
    MemTable items;
    items.addField(QStringLiteral("intItemSID"), FieldType::Integer);
    items.addField(QStringLiteral("decAmount"), FieldType::Float);
    items.addField(QStringLiteral("decPrice"), FieldType::Float);
    items.addField(QStringLiteral("intDetailID"), FieldType::Integer);
    items.open();
    for (const RequestLine &l : request.lines)
        items.appendRecord({l.globalItemId, l.amount, l.price, l.detailId});
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("AllotItemSet"), QStringLiteral("GB2312"));
    RecordSetWriteOptions options;
    // The first entry renames the table's intItemSID to intItemID in the XML, the name under which
    // Load reads the product id.
    options.fields = {QStringLiteral("intItemSID=intItemID"), QStringLiteral("decAmount"), QStringLiteral("decPrice"),
                      QStringLiteral("intDetailID")};
    Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), items, options);
    const QDomDocument reply = m_call.Call(
        QStringLiteral("Store_AllotReuqestBillCommit"),
        TransferReply::Params({{QStringLiteral("BillID"), QString::number(request.id)},
                               {QStringLiteral("BillCode"), request.billCode},
                               {QStringLiteral("AllotItemSet"), Tvx_XMLTools::DecodeXmlBytes(Tvx_XMLTools::XmlToBytes(doc))}}),
        TransferWait::none());
    TransferReply::Require(reply);
}

void TransferRequests::Cancel(int requestId)
{
    const QDomDocument reply = m_call.Call(QStringLiteral("Store_AllotRequestBillCancel"),
                                           TransferReply::Params({{QStringLiteral("BillID"), QString::number(requestId)}}),
                                           TransferWait::none());
    TransferReply::Require(reply);
}

// ---- the shop asked ------------------------------------------------------------------

DisposeList TransferRequests::ToDispose(bool askShops)
{
    const QDomDocument reply = m_call.Call(
        QStringLiteral("store_stopallotrequestdisposeinfoset"),
        TransferReply::Params({{QStringLiteral("GetCanAllotShopSet"), askShops ? QStringLiteral("1") : QStringLiteral("0")}}),
        TransferWait::behind(QStringLiteral("从服务端取得从本店调拨产品的调拨请求列表"), 2, QStringLiteral("操作已被人为终止")));
    TransferReply::Require(reply);
    DisposeList list;
    // shopsAsked lets the caller tell a chain with no target shops from a reply for which the
    // shops were not requested.
    if (askShops) {
        list.shopsAsked = true;
        for (const auto &r : TransferReply::Records(reply, QStringLiteral("DestShopSet/RecordSet")))
            list.shops.append({TransferReply::ToInt(r.value(QStringLiteral("intID"))), r.value(QStringLiteral("vhrWarehouseName")).toString()});
    }
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("AllotRequestSet/RecordSet"))) {
        SourceRequest s;
        s.id = TransferReply::ToInt(r.value(QStringLiteral("intID")));
        s.createTime = TransferReply::ToTime(r.value(QStringLiteral("dtmCreateTime")));
        s.billCode = r.value(QStringLiteral("vhrBillCode")).toString();
        s.shopName = r.value(QStringLiteral("vhrShopName")).toString();
        s.shopId = TransferReply::ToInt(r.value(QStringLiteral("intShopID")));
        s.itemCount = TransferReply::ToInt(r.value(QStringLiteral("intItemCount")));
        s.money = TransferReply::ToNumber(r.value(QStringLiteral("decMoney")));
        list.requests.append(s);
    }
    return list;
}

SourceRequest TransferRequests::LoadAtSource(int requestId)
{
    const QDomDocument reply = m_call.Call(QStringLiteral("store_getallotrequestbillinfo"),
                                           TransferReply::Params({{QStringLiteral("BillID"), QString::number(requestId)}}),
                                           TransferWait::behind(QStringLiteral("从服务端下载调拨请求单的数据"), 2,
                                                                QStringLiteral("操作已被人工终止")));
    TransferReply::Require(reply);
    // The head comes as a record set here, not as root attributes as in Load. No row means the
    // request does not exist, and head[0] below relies on this check.
    const QList<TransferReply::Row> head = TransferReply::Records(reply, QStringLiteral("BasicInfo/RecordSet"));
    if (head.isEmpty())
        throw Exception(QStringLiteral("调拨申请单不存在"));
    SourceRequest s;
    s.id = TransferReply::ToInt(head[0].value(QStringLiteral("intID")));
    s.billCode = head[0].value(QStringLiteral("vhrBillCode")).toString();
    s.shopName = head[0].value(QStringLiteral("vhrShopName")).toString();
    s.createTime = TransferReply::ToTime(head[0].value(QStringLiteral("dtmCreateTime")));
    s.annexCode = head[0].value(QStringLiteral("vhrAnnexCode")).toString();
    s.backCause = head[0].value(QStringLiteral("vhrBackCause")).toString();
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("ItemSet/RecordSet"))) {
        RequestLine line;
        line.detailId = TransferReply::ToInt(r.value(QStringLiteral("intID")));
        line.globalItemId = TransferReply::ToInt(r.value(QStringLiteral("intItemID")));
        line.amount = TransferReply::ToNumber(r.value(QStringLiteral("decAmount")));
        line.price = TransferReply::ToNumber(r.value(QStringLiteral("decPrice")));
        // The text is tested before conversion because an approval of 0 and no approval differ:
        // "0" stays an approved 0, while an empty cell takes the requested amount.
        const QString approved = r.value(QStringLiteral("decApproveAmount")).toString().trimmed();
        // A line not approved yet starts at the quantity asked for.
        line.approved = !approved.isEmpty();
        line.approveAmount = line.approved ? approved.toDouble() : line.amount;
        FillLocal(line);
        s.lines.append(line);
    }
    return s;
}

QString TransferRequests::ApproveAmountSet(const QList<RequestLine> &lines)
{
    QStringList entries;
    for (const RequestLine &l : lines)
        if (l.approveAmount != l.amount)
            entries << QStringLiteral("%1,%2").arg(l.detailId).arg(l.approveAmount, 0, 'f', 2);
    return entries.join(QLatin1Char(';'));
}

// Works in three steps: book locally and journal, ask the server, then settle the booking by its
// answer. An empty return means the local booking was declined and the server was not asked.
QString TransferRequests::TurnIntoBill(const SourceRequest &request, bool print)
{
    double approved = 0;
    for (const RequestLine &l : request.lines)
        approved += l.approveAmount;
    // Tests the total, so single lines may be approved at 0 as long as another is above it. The
    // negated form also refuses a total that is not a number.
    if (!(approved > 0))
        throw Exception(QStringLiteral("本单当前没有被核准调拨的产品"));
    // The real bill code is known only after the server answers, so booking and journal share this
    // provisional key until then.
    const QString waitingKey = QLatin1Char('?') + request.billCode;
    QList<AllotStockLine> stock;
    int n = 0;
    for (const RequestLine &l : request.lines)
        stock.append({++n, l.localItemId, l.name, l.cateName, l.unit, l.approveAmount, l.price, l.ApproveMoney(), 1.0});
    int journalId = 0;
    {
        // Booking and journal entry are committed together before the call. If the program stops
        // while waiting, both are on record, and neither exists without the other. The block also
        // ends the transaction before the network wait.
        DbTransaction tx(m_db);
        if (!m_stock.BookAllotOut(waitingKey, QString(), print, stock, QStringLiteral("调拨到[%1]店").arg(request.shopName))) {
            tx.rollback();
            return QString();
        }
        journalId = m_journal.Add(AllotJournal::RequestToBill, waitingKey, request.id, request.shopId,
                                  request.createTime.date());
        tx.commit();
    }
    QDomDocument reply;
    try {
        reply = m_call.Call(QStringLiteral("store_allotrequesttransallotbill"),
                            TransferReply::Params({{QStringLiteral("BillID"), QString::number(request.id)},
                                                   {QStringLiteral("AnnexCode"), request.annexCode},
                                                   {QStringLiteral("ApproveAmountSet"), ApproveAmountSet(request.lines)}}),
                            TransferWait::none());
    } catch (const TransferNoAnswer &e) {
        // Without an answer the server may or may not have made the bill, so revoking here could
        // contradict it. The booking and the journal entry stay, the entry gets the error text,
        // and the caller receives the pending message.
        m_journal.NoteError(journalId, e.message());
        throw TransferNoAnswer(TransferBills::PendingText(e.message()));
    }
    QString cause;
    const QString billCode = TransferReply::RootAttribute(reply, QStringLiteral("AllotBillCode"));
    // A reply without a bill code counts as a refusal too, since the booking could not be filed
    // under a code. The cause may then be empty, which is why a general text stands ready below.
    if (!TransferReply::Succeeded(reply, cause) || billCode.isEmpty()) {
        // Revoking the booking and removing its journal entry share one transaction, so no entry
        // is left pointing at a voided bill.
        DbTransaction tx(m_db);
        m_stock.RevokeAllotOut(waitingKey);
        m_journal.Remove(journalId);
        tx.commit();
        throw Exception(cause.isEmpty() ? QStringLiteral("远程调用失败") : cause);
    }
    // The booking moves from the provisional key to the server's code in the same transaction that
    // removes the journal entry; once that commits, nothing is pending.
    DbTransaction tx(m_db);
    m_stock.RekeyAllotOut(waitingKey, billCode);
    m_journal.Remove(journalId);
    tx.commit();
    return billCode;
}

void TransferRequests::Return(const SourceRequest &request, const QString &cause)
{
    const QDomDocument reply = m_call.Call(QStringLiteral("store_backallotrequest"),
                                           TransferReply::Params({{QStringLiteral("BillID"), QString::number(request.id)},
                                                                  {QStringLiteral("BackCause"), cause}}),
                                           TransferWait::none());
    // Throws on a refusal, so the local stock is touched only after the server has accepted the
    // return.
    TransferReply::Require(reply);
    m_stock.RevokeAllotOut(request.billCode);
}

} // namespace quellix
