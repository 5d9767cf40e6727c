// A product's identity across the chain: each shop keeps its own product rows
// under its own keys, so a transfer line carries the product's public code;
// the receiving shop books it into its own product of that code, refuses a
// line whose product it lacks, and neither a shop nor the server takes a
// negative quantity or amount.
#include "TransferFixture.h"

#include "core/tools/Exceptions.h"
#include "stock/transfers/TransferReply.h"
#include "tests/remote/RaisedText.h"

using namespace quellix;
using namespace quellix::test;

namespace {

constexpr int kIdentityAllotIn = 8;
constexpr int kIdentityAllotOut = 9;

class TransferIdentityTest : public TransferTest
{
protected:
    // The receiving shop's products known on the server under keys of its own.
    void ownKeysAtShop2()
    {
        shop2->db.exec(QStringLiteral("update Sys_GlobalKeyCorrRecords set intGlobalKey=intGlobalKey+100 where intTableID=46"));
    }
};

} // namespace

// The key the line was sent with means nothing at the receiving shop, or
// leads to another product there: the public code finds its own product.
TEST_F(TransferIdentityTest, TheReceivingShopBooksTheLineIntoItsOwnProductOfThatCode)
{
    const struct
    {
        const char *what;
        const char *keyMap; // shop2's own key map, changed before the bill is read
    } cases[] = {
        {"its own keys", "update Sys_GlobalKeyCorrRecords set intGlobalKey=intGlobalKey+100 where intTableID=46"},
        {"the sender's key on another product",
         "update Sys_GlobalKeyCorrRecords set intGlobalKey=iif(intLocalKey=2, 501, 777) where intTableID=46"},
    };
    double received = 0;
    for (const auto &c : cases) {
        shop2->db.exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords"));
        for (int p : {1, 2})
            shop2->db.exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, ?, ?)"),
                           {p, 500 + p});
        shop2->db.exec(QString::fromLatin1(c.keyMap));
        const AllotBill bill = committedBill(2);
        const AllotBill incoming = shop2->bills->LoadBill(bill.id);
        ASSERT_EQ(incoming.lines.size(), 1) << c.what;
        EXPECT_EQ(incoming.lines[0].localItemId, 1) << c.what;
        EXPECT_EQ(incoming.lines[0].globalCode, QStringLiteral("G501")) << c.what;
        EXPECT_EQ(incoming.lines[0].productName, QStringLiteral("洗发水")) << c.what;
        EXPECT_EQ(shop2->bills->Confirm(incoming, incoming.lines, false), TransferBills::Outcome::Done) << c.what;
        received += 2;
        EXPECT_DOUBLE_EQ(shop2->stockOf(1), received) << c.what;
        EXPECT_DOUBLE_EQ(shop2->stockOf(2), 0) << c.what;
        EXPECT_EQ(shop2->db.scalar(QStringLiteral("select count(*) from Material_BillEntry where intMaterialID=0 or intMaterialID is null"))
                      .toInt(),
                  0)
            << c.what;
    }
}

// A shop that keeps its products on the server under keys of its own gets
// the line under its own key: the server translates it by the public code.
TEST_F(TransferIdentityTest, TheServerGivesTheReceivingShopItsOwnKeyOfTheProduct)
{
    ownKeysAtShop2();
    // shop2's products as it uploaded them: product 1 is the server's 601.
    m_server->store().withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ShopItems (vhrShop TEXT, intID INTEGER, uGUID TEXT, vhrCateGUID TEXT,"
                              " vhrCode TEXT, vhrName TEXT, vhrShortCode TEXT, vhrSpec TEXT, vhrModel TEXT, vhrUnit TEXT,"
                              " vhrUnitUp TEXT, decOutPrice REAL, vhrRemark TEXT, intDataType INTEGER, bitIsStop INTEGER,"
                              " decCost REAL, decUnitChangeRate REAL, vhrGlobalCode TEXT, vhrBarCode TEXT,"
                              " intPackageLifeLimitDays INTEGER, dtmPackageLifeLimitDate TEXT, PRIMARY KEY (vhrShop, intID))"));
        for (int p : {1, 2})
            q.exec(QStringLiteral("INSERT INTO ShopItems (vhrShop, intID, vhrCode, vhrName, intDataType, vhrGlobalCode)"
                                  " VALUES ('shop2', %1, 'P%2', 'x', 1, 'G50%2')")
                       .arg(600 + p)
                       .arg(p));
        return 0;
    });
    // Only the key can find it now: shop2's row has lost its code.
    shop2->db.exec(QStringLiteral("update ProductItem set vhrGlobalCode=null where intID=1"));
    const AllotBill bill = committedBill(3);
    const AllotBill incoming = shop2->bills->LoadBill(bill.id);
    ASSERT_EQ(incoming.lines.size(), 1);
    EXPECT_EQ(incoming.lines[0].globalItemId, 601);
    EXPECT_EQ(incoming.lines[0].localItemId, 1);
    // The sender reads its own bill under its own key.
    EXPECT_EQ(shop1->bills->LoadBill(bill.id).lines[0].globalItemId, 501);
}

// A blank chain code, as older rows saved it, is no code: the product is not
// offered on a transfer, as one never given a code is not.
TEST_F(TransferIdentityTest, AProductWithABlankChainCodeIsNotOffered)
{
    const auto offered = [&] {
        QList<int> ids;
        for (const AllotProduct &p : shop1->bills->OfferedProducts())
            ids << p.id;
        return ids;
    };
    ASSERT_TRUE(offered().contains(1));
    for (const QVariant &blank : {QVariant(QStringLiteral("")), QVariant(QStringLiteral("  ")), QVariant()}) {
        shop1->db.exec(QStringLiteral("update ProductItem set vhrGlobalCode=? where intID=1"), {blank});
        EXPECT_FALSE(offered().contains(1)) << blank.toString().toStdString();
    }
}

// A line whose product the receiving shop does not have is refused at the
// confirmation, naming the product; nothing is booked and the bill still
// waits on the server.
TEST_F(TransferIdentityTest, ALineWhoseProductTheShopLacksIsRefusedNamingIt)
{
    ownKeysAtShop2();
    shop2->db.exec(QStringLiteral("update ProductItem set vhrGlobalCode='G999' where intID=1"));
    const AllotBill bill = committedBill(2);
    const AllotBill incoming = shop2->bills->LoadBill(bill.id);
    ASSERT_EQ(incoming.lines.size(), 1);
    EXPECT_EQ(incoming.lines[0].localItemId, 0);
    EXPECT_EQ(incoming.lines[0].productName, QStringLiteral("洗发水"));
    EXPECT_EQ(raisedText([&] { shop2->bills->Confirm(incoming, incoming.lines, false); }),
              QStringLiteral("本店没有调拨单中的产品“洗发水”(编码:G501)，不能确认调拨，请先在本店建立这个产品"));
    EXPECT_EQ(shop2->validBills(kIdentityAllotIn, bill.billCode), 0);
    EXPECT_EQ(shop2->db.scalar(QStringLiteral("select count(*) from Material_BillEntry")).toInt(), 0);
    EXPECT_EQ(shop2->bills->PendingCount(), 0);
    EXPECT_EQ(serverStatus(bill.billCode), 3);
}

// Negative or empty quantities and negative amounts stop a bill at the
// sending shop before anything is booked, and at the server whatever a
// client sends.
TEST_F(TransferIdentityTest, NegativeQuantitiesAndAmountsAreRefusedAtCommitAndOnTheServer)
{
    const struct
    {
        const char *what;
        double amount, money, total;
        const char *atShop;
        const char *atServer;
    } cases[] = {
        {"a negative quantity", -2, 24, 24, "调拨的产品数量数值有误", "调拨的产品数量必须大于零"},
        {"no quantity", 0, 0, 0, "调拨的产品数量数值有误", "调拨的产品数量必须大于零"},
        {"a negative amount", 2, -24, -24, "调拨的产品金额不能为负数", "调拨的产品单价和金额不能为负数"},
        {"a negative total", 2, 24, -24, "调拨的产品金额不能为负数", "调拨单金额不能为负数"},
    };
    for (const auto &c : cases) {
        AllotBill bill = newBill(2);
        bill.lines[0].amount = c.amount;
        bill.lines[0].money = c.money;
        bill.totalMoney = c.total;
        EXPECT_EQ(raisedText([&] { shop1->bills->Commit(bill, false); }), QString::fromUtf8(c.atShop)) << c.what;
        EXPECT_EQ(shop1->validBills(kIdentityAllotOut, bill.billCode), 0) << c.what;
        EXPECT_DOUBLE_EQ(shop1->stockOf(1), 10) << c.what;

        // The same bill sent to the server as another client might.
        const QString items = QStringLiteral("<AllotBill><RecordSet><Fields><Field Index=\"0\" Name=\"intItemID\"/>"
                                             "<Field Index=\"1\" Name=\"decAmount\"/><Field Index=\"2\" Name=\"decPrice\"/>"
                                             "<Field Index=\"3\" Name=\"decMoney\"/></Fields><Records><Record>0,3,501;1,%1,%2;"
                                             "2,2,12;3,%3,%4;</Record></Records></RecordSet></AllotBill>")
                                  .arg(QString::number(c.amount).size())
                                  .arg(c.amount)
                                  .arg(QString::number(c.money).size())
                                  .arg(c.money);
        const QString params = TransferReply::Params({{QStringLiteral("DestShopID"), QString::number(bill.destShopId)},
                                                      {QStringLiteral("SourShopID"), QStringLiteral("0")},
                                                      {QStringLiteral("BillCode"), bill.billCode},
                                                      {QStringLiteral("TotalMoney"), QString::number(c.total)},
                                                      {QStringLiteral("BillDate"), QStringLiteral("2026-12-14")},
                                                      {QStringLiteral("ItemDetails"), items}});
        QString cause;
        const QDomDocument reply = shop1->call->Call(QStringLiteral("store_allotbillcommit"), params, TransferWait::none());
        EXPECT_FALSE(TransferReply::Succeeded(reply, cause)) << c.what;
        EXPECT_EQ(cause, QString::fromUtf8(c.atServer)) << c.what;
        EXPECT_EQ(StoreTransfers::BillCount(store(), bill.billCode), 0) << c.what;
    }
}

// The server bounds a line's quantity, price and money and the bill's total
// as it bounds the card verbs' amounts, and takes no empty one for 0.
TEST_F(TransferIdentityTest, AmountsOutOfBoundsOrLeftEmptyAreRefusedOnTheServer)
{
    const struct
    {
        const char *what;
        const char *amount, *price, *money, *total;
        const char *atServer;
    } cases[] = {
        {"a quantity beyond any amount", "1e308", "12", "24", "24", "明细数据有误"},
        {"a price beyond any amount", "2", "1e13", "24", "24", "明细数据有误"},
        {"line money beyond any amount", "2", "12", "1e13", "24", "明细数据有误"},
        {"a total beyond any amount", "2", "12", "24", "1e13", "参数TotalMoney有误"},
        {"no price", "2", "", "24", "24", "调拨明细的decPrice不能为空"},
        {"no line money", "2", "12", " ", "24", "调拨明细的decMoney不能为空"},
        {"no quantity", "", "12", "24", "24", "调拨明细的decAmount不能为空"},
        {"no total", "2", "12", "24", "", "参数TotalMoney不能为空"},
    };
    const auto field = [](int index, const char *value) {
        return QStringLiteral("%1,%2,%3;").arg(index).arg(QString::fromLatin1(value).size()).arg(QLatin1String(value));
    };
    for (const auto &c : cases) {
        const AllotBill bill = newBill(2);
        const QString items = QStringLiteral("<AllotBill><RecordSet><Fields><Field Index=\"0\" Name=\"intItemID\"/>"
                                             "<Field Index=\"1\" Name=\"decAmount\"/><Field Index=\"2\" Name=\"decPrice\"/>"
                                             "<Field Index=\"3\" Name=\"decMoney\"/></Fields><Records><Record>0,3,501;")
            + field(1, c.amount) + field(2, c.price) + field(3, c.money) + QStringLiteral("</Record></Records></RecordSet></AllotBill>");
        const QString params = TransferReply::Params({{QStringLiteral("DestShopID"), QString::number(bill.destShopId)},
                                                      {QStringLiteral("SourShopID"), QStringLiteral("0")},
                                                      {QStringLiteral("BillCode"), bill.billCode},
                                                      {QStringLiteral("TotalMoney"), QLatin1String(c.total)},
                                                      {QStringLiteral("BillDate"), QStringLiteral("2026-12-14")},
                                                      {QStringLiteral("ItemDetails"), items}});
        QString cause;
        const QDomDocument reply = shop1->call->Call(QStringLiteral("store_allotbillcommit"), params, TransferWait::none());
        EXPECT_FALSE(TransferReply::Succeeded(reply, cause)) << c.what;
        EXPECT_EQ(cause, QString::fromUtf8(c.atServer)) << c.what;
        EXPECT_EQ(StoreTransfers::BillCount(store(), bill.billCode), 0) << c.what;
    }
}
