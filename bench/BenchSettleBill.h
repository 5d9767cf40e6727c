#pragma once

// The cashier bill a settlement benchmark settles: two services and two of
// product 1, saved as the cashier saves it, dated the settlement graph's day.
#include "BenchRemote.h"
#include "core/sys/DbConnection.h"
#include "tests/sale_settle/SettleGraph.h"

#include <QUuid>

#include <tuple>

namespace quellix::bench {

// The bill's GUID as NewSettleBill stored it: a new one for each bill, as
// the cashier gives a bill its GUID when it is first saved.
inline QString SettleBillGuid(DbConnection &db, int bill)
{
    return db.scalar(QStringLiteral("select uGUID from Sale_Bill where intID=?"), {bill}).toString();
}

// A saved bill bound to `card`, numbered after `counter`; answers its id and
// sets `code`. The numbers begin with a sign that sorts before every digit,
// so the cashier's next number, the greatest plus one, still follows the
// cashier's own numbers in a database that holds both.
inline int NewSettleBill(DbConnection &db, int card, int &counter, QString &code)
{
    code = QStringLiteral("#S%1").arg(++counter, 6, 10, QLatin1Char('0'));
    db.exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, dtmCreateTime, dtmFillDate, intIsAccount, intBackOut,"
                           " intBuyerType, intCardID) values (?, ?, ?, ?, 0, 0, 3, ?)"),
            {code, QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), test::settleNow(), test::settleNow(), card});
    const int id = int(db.lastInsertId());
    for (const auto &[type, item, amount, total] : {std::tuple{1, 11, 1.0, 40.0}, std::tuple{1, 12, 1.0, 30.0},
                                                    std::tuple{2, 1, 2.0, 30.0}})
        db.exec(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, decAmount,"
                               " decDiscountTotal) values (?, ?, ?, ?, ?, ?, ?)"),
                {id, type, item, QStringLiteral("I%1").arg(item), QStringLiteral("项目"), amount, total});
    return id;
}

// Starts `svr` against the loopback server at `baseUrl`, its calls not
// held back by its own waits, and opens the money card the settlements
// book on; answers the card's id, 0 or less when it could not be opened.
inline int StartSettleRemote(Tdm_RemoteSvr &svr, const QString &baseUrl)
{
    StartBenchRemote(svr, baseUrl);
    svr.SetCanSelfStopWait(false);
    return svr
        .InsertMemberCardR(QStringLiteral("<Data><Rows><Row><ShopID Value=\"12\"/><CardNO Value=\"B0001\"/>"
                                          "<MemberID Value=\"0\"/><CardTypeID Value=\"0\"/></Row></Rows></Data>"),
                           1e9, 1e9)
        .toInt();
}

// Product 1 as a stocked product with enough in stock for every settlement
// of a run, received and audited through the stock module.
inline void StockProductOne(DbConnection &db, test::SettleGraph &graph)
{
    db.exec(QStringLiteral("insert or replace into ProductItem (intID, vhrCode, vhrName, intDataType) values (1, 'I1', '项目', 1)"));
    db.exec(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut, vhrOPType)"
                           " values (1, 'R0001', ?, 0, 0, '库房管理')"),
            {test::settleNow()});
    const int in = int(db.lastInsertId());
    db.exec(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                           " decAmount, intProperty, decPrice, decTotal, decStock, decUnitChangeRate)"
                           " values (?, 1, 'I1', '项目', 1e7, 1, 5, 5e7, 1e7, 1)"),
            {in});
    graph.material->AuditBill(in);
}

} // namespace quellix::bench
