// The chain warehouse's stock a branch's transfer requests offer: the stock
// the head shop uploads of its own products, and nothing another shop sends.
#include "ChainCaller.h"
#include "FailWrite.h"
#include "remote/SoapTransport.h"
#include "server/MemberServiceData.h"
#include "server/ShopSession.h"
#include "server/StandInServer.h"

#include <QDate>
#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

// Looked for as plain text anywhere in a reply, so a check passes only on this exact spelling,
// quotes and capital included.
const QString kOk = QStringLiteral("Succeed=\"True\"");

// Sends one row to the table named by `tag` and hands back the raw answer. A row that was taken
// answers its id as a number, so the tests read the answer with toInt(): a text such as a fault
// becomes 0 and fails a "greater than 0" check. The shop number sent is 0 whoever calls, so head,
// branch and other are told apart by the session of `c`, not by an argument.
QString uploadRow(const Caller &c, const QString &tag, const QList<QPair<QString, QString>> &fields, int action = 1)
{
    // The pairs are split into two lists that keep the same order, since a record set names its
    // columns once and then gives each row's values by position.
    QStringList names, values;
    for (const auto &[name, value] : fields) {
        names << name;
        values << value;
    }
    // The inner braces make a list of one row; each call uploads a single record.
    const QString record = QStringLiteral("<UploadRecord>") + recordSetXml(names, {values}) + QStringLiteral("</UploadRecord>");
    return c.call(QStringLiteral("WSBasic"), QStringLiteral("TableRecordsUpload2"),
                  {SoapArg::integer(QStringLiteral("nShopID"), 0), SoapArg::integer(QStringLiteral("nAction"), action),
                   SoapArg::text(QStringLiteral("sTableName"), tag), SoapArg::text(QStringLiteral("sRecordContent"), record)});
}

// A product's stock row as the shop's upload queue sends it.
QString uploadStock(const Caller &c, const QString &key, const QString &amount, const QString &costTotal)
{
    // The row carries the cost of the whole quantity, not of one piece: 7 pieces with a total of
    // 84 are later offered at 84 / 7 = 12. The product's key goes into all three key columns, so a
    // stock row is found by the same id the product upload answered.
    return uploadRow(c, QStringLiteral("product_shopstock"),
                     {{QStringLiteral("intID"), key}, {QStringLiteral("intProductID"), key}, {QStringLiteral("intProductID2"), key},
                      {QStringLiteral("decAmount"), amount}, {QStringLiteral("decCostTotal"), costTotal},
                      {QStringLiteral("_intID"), QStringLiteral("0")}});
}

// What the branch's request offers: product key -> "available@price".
QMap<QString, QString> offered(const Caller &branch)
{
    // A reply that is no XML, or has no such set, leaves the map empty, just as a warehouse with
    // nothing to offer does.
    QDomDocument doc;
    doc.setContent(branch.verb(QStringLiteral("store_shopallotrequestbillcreateready"), 0, QString()));
    QMap<QString, QString> out;
    const QDomElement set = doc.documentElement().firstChildElement(QStringLiteral("AllotVolidItemSet"));
    // What may still be taken is the surplus less what waiting requests have locked: 7 in stock
    // with 3 locked gives "4@12". Going through a double and back drops trailing zeros, so "7.00"
    // and "7" compare equal as "7".
    for (const auto &r : MemberServiceData::readRecordSet(set.firstChildElement(QStringLiteral("RecordSet"))))
        out.insert(r.value(QStringLiteral("intItemID")),
                   QString::number(r.value(QStringLiteral("decStoreAmountSurplus")).toDouble()
                                   - r.value(QStringLiteral("decAllotLockAmount")).toDouble())
                       + QLatin1Char('@') + QString::number(r.value(QStringLiteral("decAllotPrice")).toDouble()));
    return out;
}

// Reads an attribute of the reply's root element only; a missing attribute and a reply that is no
// XML both give an empty text.
QString attributeOf(const QString &reply, const QString &name)
{
    QDomDocument doc;
    doc.setContent(reply);
    return doc.documentElement().attribute(name);
}

// Each test gets a fresh object of this class, and with it an empty data folder and a new server,
// so item codes start from the beginning and a test may expect exactly one request or bill. The
// callers stand for a head shop, a branch of its chain and the head shop of a second chain.
class WarehouseStock : public ::testing::Test
{
protected:
    // The order matters: the server must run before its address is handed out, the shops must
    // exist before they log in, and the products need the sessions. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        server = std::make_unique<StandInServer>(o);
        ASSERT_TRUE(server->start());
        // Pointers, so that the fixture's own callers are changed and not copies of them.
        for (Caller *c : {&head, &branch, &other})
            c->base = server->baseUrl();
        // A chain made as the operator makes it: a head shop, its branch, and another chain.
        ASSERT_TRUE(addShop(server->store(), QStringLiteral("head"), QStringLiteral("p1"), 12));
        // The last argument ties the branch to the chain of "head"; the other two shops are added
        // without it and so each heads a chain of its own.
        ASSERT_TRUE(addShop(server->store(), QStringLiteral("branch"), QStringLiteral("p2"), 13, QStringLiteral("head")));
        ASSERT_TRUE(addShop(server->store(), QStringLiteral("other"), QStringLiteral("p3"), 34));
        ASSERT_TRUE(head.login(QStringLiteral("head"), QStringLiteral("p1")).contains(kOk));
        ASSERT_TRUE(branch.login(QStringLiteral("branch"), QStringLiteral("p2")).contains(kOk));
        ASSERT_TRUE(other.login(QStringLiteral("other"), QStringLiteral("p3")).contains(kOk));
        // The cost here is 9, while the stock rows of this product are uploaded at 12 a piece. An
        // offer "@12" therefore shows that the price comes from the stock's total cost and not
        // from the product.
        const QList<QPair<QString, QString>> product{{QStringLiteral("vhrCode"), QStringLiteral("A01")},
                                                     {QStringLiteral("vhrName"), QStringLiteral("洗发水")},
                                                     {QStringLiteral("intDataType"), QStringLiteral("1")},
                                                     {QStringLiteral("decCost"), QStringLiteral("9")}};
        // The answer is kept as text because it is sent back as a key and compared with map keys.
        // Both chains upload the same code and name under different GUIDs, so the two products
        // differ by owner and id.
        item = uploadRow(head, QStringLiteral("productitem"),
                         product + QList<QPair<QString, QString>>{{QStringLiteral("uGUID"), QStringLiteral("{g-head}")}});
        otherItem = uploadRow(other, QStringLiteral("productitem"),
                              product + QList<QPair<QString, QString>>{{QStringLiteral("uGUID"), QStringLiteral("{g-other}")}});
        // Both ids must be real before a test uses them: a fault text passed on as a key would
        // make the refusals below pass for the wrong reason.
        ASSERT_GT(item.toInt(), 0) << item.toStdString();
        ASSERT_GT(otherItem.toInt(), 0) << otherItem.toStdString();
    }
    // Runs before the members are destroyed, so this thread's transport is released while the
    // server still exists.
    void TearDown() override { SoapTransport::releaseForCurrentThread(); }

    // Declared before the server and so destroyed after it: the folder is removed only once the
    // server that keeps its store there is gone.
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    Caller head, branch, other;
    QString item, otherItem;
};

} // namespace

// One good upload sets the state, then each upload that must not count is tried against it, and
// the branch's offer has to read the same after every one.
TEST_F(WarehouseStock, TheHeadShopsUploadedStockIsWhatABranchMayRequestAndNothingElseWritesIt)
{
    // Before the head shop uploads its stock the warehouse offers nothing.
    EXPECT_TRUE(offered(branch).isEmpty());
    // 84 for 7 pieces makes the price of 12 in "7@12".
    ASSERT_GT(uploadStock(head, item, QStringLiteral("7"), QStringLiteral("84")).toInt(), 0);
    const QMap<QString, QString> stocked{{item, QStringLiteral("7@12")}};
    EXPECT_EQ(offered(branch), stocked);

    // An upload that must change nothing: who sends it, for which product, and with what quantity
    // and total cost.
    struct Case
    {
        const char *what;
        const Caller *from;
        QString key, amount, cost;
    };
    // The first four come from the head shop itself with a bad key or quantity; the last two are
    // well formed but come from shops whose stock is not the warehouse's.
    const Case kept[] = {
        {"another chain's product named by the head shop", &head, otherItem, QStringLiteral("50"), QStringLiteral("50")},
        {"a quantity that is no number", &head, item, QStringLiteral("abc"), QStringLiteral("84")},
        {"a quantity past any amount", &head, item, QStringLiteral("1e13"), QStringLiteral("84")},
        {"a key that is no product", &head, QStringLiteral("-4"), QStringLiteral("5"), QStringLiteral("5")},
        {"the branch's own stock", &branch, item, QStringLiteral("99"), QStringLiteral("99")},
        {"the other chain's stock of its own product", &other, otherItem, QStringLiteral("40"), QStringLiteral("40")},
    };
    // The answer is not looked at, because the rule tested is what the branch is offered
    // afterwards. As no case may change the stock, the cases do not depend on their order.
    for (const Case &c : kept) {
        uploadStock(*c.from, c.key, c.amount, c.cost);
        EXPECT_EQ(offered(branch), stocked) << c.what;
    }
    // A caller without a session uploads nothing.
    Caller stranger{server->baseUrl()};
    // This caller has the address but never logged in; its upload has to be answered with a fault,
    // and the stock is checked again after it.
    EXPECT_TRUE(uploadStock(stranger, item, QStringLiteral("1"), QStringLiteral("1")).startsWith(QStringLiteral("fault")));
    EXPECT_EQ(offered(branch), stocked);

    // A later booking's stock replaces the row; a product at 0 stays, with nothing to take.
    ASSERT_GT(uploadStock(head, item, QStringLiteral("5"), QStringLiteral("60")).toInt(), 0);
    // The new quantity replaces the 7 and is not added to it, which would give 12 pieces. The
    // price stays, as 60 / 5 is 12 too.
    EXPECT_EQ(offered(branch), (QMap<QString, QString>{{item, QStringLiteral("5@12")}}));
}

// The head shop's stock upload meets a full disk at each write it makes:
// whatever was answered, the same upload sent again (as the shop's queue
// sends what it has no answer to) is kept, under the id a first answer gave.
TEST_F(WarehouseStock, AnUploadWhoseWriteFailedIsKeptWhenItIsSentAgain)
{
    QUELLIX_UNDER_FAILWRITE();
    // The star takes in the files whose names begin with the store's path, so writes to files kept
    // beside the store count as well.
    const QString pattern = server->store().filePath() + QStringLiteral("*");
    // A first upload runs with nothing set to fail, only to learn how many writes one upload
    // makes. That number is how many positions the loop below tries.
    long positions = 0;
    {
        failwrite::Scope count(pattern);
        count.ops(QStringLiteral("write")).arm();
        ASSERT_GT(uploadStock(head, item, QStringLiteral("1"), QStringLiteral("12")).toInt(), 0);
        positions = count.count();
    }
    // With no write counted the loop would not run at all and the test would prove nothing.
    ASSERT_GE(positions, 1);
    int failed = 0;
    // Positions count from 1, so round n makes the nth write of its upload fail.
    for (long n = 1; n <= positions; ++n) {
        // Names the round in any failure message, as the checks below are the same for each
        // position.
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(positions));
        // Each round its own amount, so the upload is one the server has not seen.
        const QString amount = QString::number(10 + n);
        // Declared outside the block, since it is compared after the failing scope has ended. The
        // block closes before the upload is repeated, so the repeat meets no failing write.
        QString answer;
        {
            failwrite::Scope scope(pattern);
            scope.ops(QStringLiteral("write")).nth(n).arm();
            // The total grows with the quantity to keep the price at 12: round 1 sends 11 pieces
            // for 132, round 2 sends 12 for 144.
            answer = uploadStock(head, item, amount, QString::number(12 * (10 + n)));
            // This upload may make fewer writes than the counted one; when the nth was never
            // reached nothing failed, and the round has nothing to check.
            if (!scope.failed())
                continue;
            ++failed;
        }
        // Exactly the same row as before, which makes it a repeat and not a later booking.
        const QString again = uploadStock(head, item, amount, QString::number(12 * (10 + n)));
        ASSERT_GT(again.toInt(), 0) << again.toStdString();
        // The first answer may carry an id although a write failed. The repeat must then give that
        // same id; after a fault or a 0 any positive id will do.
        if (answer.toInt() > 0)
            EXPECT_EQ(again, answer);
        // The product must appear once and with this round's quantity. An older quantity would
        // mean the repeat was taken as done without being stored.
        const QMap<QString, QString> now = offered(branch);
        EXPECT_EQ(now.keys(), QStringList{item});
        EXPECT_EQ(now.value(item).toStdString(), (amount + QStringLiteral("@12")).toStdString()) << answer.toStdString();
    }
    // Guards against a run in which every round was skipped.
    EXPECT_GT(failed, 0);
}

// Follows two requests against the same 7 pieces: the first is sent back and frees what it had
// locked, the second is turned into a bill.
TEST_F(WarehouseStock, ABranchsRequestOfUploadedStockIsRefusedOrTurnedIntoABill)
{
    ASSERT_GT(uploadStock(head, item, QStringLiteral("7"), QStringLiteral("84")).toInt(), 0);
    // Makes a request for `amount` as the branch and returns the id under which the head shop sees
    // it. It uses EXPECT and ADD_FAILURE because an ASSERT returns without a value, which a lambda
    // returning a QString cannot do.
    const auto ask = [&](const QString &amount) {
        // A code is fetched anew for each request; it is the only thing that ties the committed
        // request to its line in the head shop's list.
        const QString code = attributeOf(branch.verb(QStringLiteral("store_shopallotrequestbillcreateready"), 0, QString()),
                                         QStringLiteral("BillCode"));
        const QString lines = QStringLiteral("<AllotItemSet>")
                              + recordSetXml({QStringLiteral("intItemID"), QStringLiteral("decAmount"), QStringLiteral("decPrice"),
                                              QStringLiteral("intDetailID")},
                                             {{item, amount, QStringLiteral("12"), QStringLiteral("0")}})
                              + QStringLiteral("</AllotItemSet>");
        EXPECT_TRUE(branch.verb(QStringLiteral("Store_AllotReuqestBillCommit"), 0,
                                params({{QStringLiteral("BillID"), QStringLiteral("0")},
                                        {QStringLiteral("BillCode"), code},
                                        {QStringLiteral("AllotItemSet"), lines}}))
                        .contains(kOk));
        QDomDocument doc;
        // The id is looked up from the head shop's side, so this also shows that the request
        // reached it.
        doc.setContent(head.verb(QStringLiteral("store_stopallotrequestdisposeinfoset"), 0,
                                 params({{QStringLiteral("GetCanAllotShopSet"), QStringLiteral("0")}})));
        for (const auto &r : MemberServiceData::readRecordSet(doc.documentElement()
                                                                  .firstChildElement(QStringLiteral("AllotRequestSet"))
                                                                  .firstChildElement(QStringLiteral("RecordSet"))))
            if (r.value(QStringLiteral("vhrBillCode")) == code)
                return r.value(QStringLiteral("intID"));
        // Reached only when no waiting request carries the code; the test is marked failed and
        // goes on with an empty id.
        ADD_FAILURE() << "the head shop does not see request " << code.toStdString();
        return QString();
    };

    // A request waits with its quantity promised, and is returned with a reason.
    const QString refused = ask(QStringLiteral("3"));
    // 7 in stock less the 3 promised leaves 4; the price is untouched.
    EXPECT_EQ(offered(branch).value(item), QStringLiteral("4@12"));
    EXPECT_TRUE(head.verb(QStringLiteral("store_backallotrequest"), 0,
                          params({{QStringLiteral("BillID"), refused}, {QStringLiteral("BackCause"), QStringLiteral("库存不足")}}))
                    .contains(kOk));
    // The 3 are free again, so the offer is back to the full 7.
    EXPECT_EQ(offered(branch).value(item), QStringLiteral("7@12"));

    // Another becomes a transfer bill the branch is to confirm.
    const QString taken = ask(QStringLiteral("2"));
    const QString reply = head.verb(QStringLiteral("store_allotrequesttransallotbill"), 0,
                                    params({{QStringLiteral("BillID"), taken}, {QStringLiteral("AnnexCode"), QString()},
                                            {QStringLiteral("ApproveAmountSet"), QString()}}));
    ASSERT_TRUE(reply.contains(kOk)) << reply.toStdString();
    // Only that a code was given is checked, not its form.
    EXPECT_FALSE(attributeOf(reply, QStringLiteral("AllotBillCode")).isEmpty());
}

// A branch holds the head shop's public product under its own key (the
// code is the chain's, the key each shop's): the warehouse offers it under
// the branch's key, the request waits under the head shop's, and the bill
// made of it reaches the branch under its own again.
TEST_F(WarehouseStock, ABranchAsksForTheHeadShopsProductUnderItsOwnKey)
{
    // Everything but the GUID is the same for both shops. The shared chain code G000007 marks the
    // two rows as one product.
    const auto product = [](const QString &guid) {
        return QList<QPair<QString, QString>>{{QStringLiteral("vhrCode"), QStringLiteral("A02")},
                                              {QStringLiteral("vhrName"), QStringLiteral("护发素")},
                                              {QStringLiteral("intDataType"), QStringLiteral("1")},
                                              {QStringLiteral("decCost"), QStringLiteral("8")},
                                              {QStringLiteral("vhrGlobalCode"), QStringLiteral("G000007")},
                                              {QStringLiteral("uGUID"), guid}};
    };
    const QString headKey = uploadRow(head, QStringLiteral("productitem"), product(QStringLiteral("{g-head-7}")));
    const QString branchKey = uploadRow(branch, QStringLiteral("productitem"), product(QStringLiteral("{g-branch-7}")));
    ASSERT_GT(headKey.toInt(), 0) << headKey.toStdString();
    ASSERT_GT(branchKey.toInt(), 0) << branchKey.toStdString();
    // If the two keys were equal, the checks below could not tell whose key a reply uses.
    ASSERT_NE(headKey, branchKey);
    // 160 for 20 pieces gives the price of 8. The fixture's own product has no stock in this test,
    // so this is the single line offered.
    ASSERT_GT(uploadStock(head, headKey, QStringLiteral("20"), QStringLiteral("160")).toInt(), 0);
    EXPECT_EQ(offered(branch), (QMap<QString, QString>{{branchKey, QStringLiteral("20@8")}}));
    // The same stock read by the head shop shows its own key, so the key is turned for the reader
    // and not changed in the stock.
    EXPECT_EQ(offered(head), (QMap<QString, QString>{{headKey, QStringLiteral("20@8")}}));

    const QString code = attributeOf(branch.verb(QStringLiteral("store_shopallotrequestbillcreateready"), 0, QString()),
                                     QStringLiteral("BillCode"));
    // The line names the branch's key, the only one the branch was offered.
    const QString lines = QStringLiteral("<AllotItemSet>")
                          + recordSetXml({QStringLiteral("intItemID"), QStringLiteral("decAmount"), QStringLiteral("decPrice"),
                                          QStringLiteral("intDetailID")},
                                         {{branchKey, QStringLiteral("5"), QStringLiteral("8"), QStringLiteral("0")}})
                          + QStringLiteral("</AllotItemSet>");
    ASSERT_TRUE(branch.verb(QStringLiteral("Store_AllotReuqestBillCommit"), 0,
                            params({{QStringLiteral("BillID"), QStringLiteral("0")},
                                    {QStringLiteral("BillCode"), code},
                                    {QStringLiteral("AllotItemSet"), lines}}))
                    .contains(kOk));
    // Promised, the 5 are locked for the branch's next request.
    EXPECT_EQ(offered(branch), (QMap<QString, QString>{{branchKey, QStringLiteral("15@8")}}));
    // Turns the lines of a reply into texts of key and quantity, such as "<key>x5", so key and
    // amount are compared at once. The set's name is passed in because requests keep their lines
    // in ItemSet and bills in AllotItemSet.
    const auto itemsOf = [](const QString &reply, const QString &set) {
        QDomDocument doc;
        doc.setContent(reply);
        QStringList keys;
        for (const auto &r : MemberServiceData::readRecordSet(
                 doc.documentElement().firstChildElement(set).firstChildElement(QStringLiteral("RecordSet"))))
            keys << r.value(QStringLiteral("intItemID")) + QLatin1Char('x') + QString::number(r.value(QStringLiteral("decAmount")).toDouble());
        return keys;
    };
    QDomDocument waiting;
    waiting.setContent(head.verb(QStringLiteral("store_stopallotrequestdisposeinfoset"), 0,
                                 params({{QStringLiteral("GetCanAllotShopSet"), QStringLiteral("0")}})));
    const auto requests = MemberServiceData::readRecordSet(
        waiting.documentElement().firstChildElement(QStringLiteral("AllotRequestSet")).firstChildElement(QStringLiteral("RecordSet")));
    // One request was made on this fresh server, so it needs no search by code; the check also
    // guards the access to the first element.
    ASSERT_EQ(requests.size(), 1);
    // Unlike the product's key, the request's id is the same for both shops and is used by both
    // below.
    const QString request = requests[0].value(QStringLiteral("intID"));
    // The head shop reads the line under its key, the branch under its own.
    EXPECT_EQ(itemsOf(head.verb(QStringLiteral("store_getallotrequestbillinfo"), 0, params({{QStringLiteral("BillID"), request}})),
                      QStringLiteral("ItemSet")),
              QStringList{headKey + QStringLiteral("x5")});
    EXPECT_EQ(itemsOf(branch.verb(QStringLiteral("Store_GetAllotRequestBillDetails"), 0, params({{QStringLiteral("BillID"), request}})),
                      QStringLiteral("ItemSet")),
              QStringList{branchKey + QStringLiteral("x5")});

    // No approved quantities are sent, and the bill read at the end still holds the 5 that were
    // asked for.
    const QString reply = head.verb(QStringLiteral("store_allotrequesttransallotbill"), 0,
                                    params({{QStringLiteral("BillID"), request}, {QStringLiteral("AnnexCode"), QString()},
                                            {QStringLiteral("ApproveAmountSet"), QString()}}));
    ASSERT_TRUE(reply.contains(kOk)) << reply.toStdString();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QDomDocument history;
    // The branch asks for bills from today up to tomorrow, so one made today lies in the range
    // whether or not the end day itself counts.
    history.setContent(branch.verb(QStringLiteral("store_getshopproductallotinfopage"), 0,
                                   params({{QStringLiteral("PageIndex"), QStringLiteral("0")},
                                           {QStringLiteral("PageLines"), QStringLiteral("24")},
                                           {QStringLiteral("AllotCate"), QStringLiteral("1")},
                                           {QStringLiteral("SDate"), today},
                                           {QStringLiteral("EDate"), QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"))},
                                           {QStringLiteral("RelateShopID"), QStringLiteral("0")}})));
    const auto bills = MemberServiceData::readRecordSet(
        history.documentElement().firstChildElement(QStringLiteral("AllotInfoPage")).firstChildElement(QStringLiteral("RecordSet")));
    // Exactly one bill may come of the request; its id is taken from the branch's own list.
    ASSERT_EQ(bills.size(), 1);
    // Last step of the way: the request's line, kept for the head shop under its key, is back
    // under the branch's key with its quantity of 5.
    EXPECT_EQ(itemsOf(branch.verb(QStringLiteral("store_getproductallotbilldetails"), 0,
                                  params({{QStringLiteral("BillID"), bills[0].value(QStringLiteral("intID"))}})),
                      QStringLiteral("AllotItemSet")),
              QStringList{branchKey + QStringLiteral("x5")});
}

// "新编号": each shop of a chain is given a chain code no item of the chain
// holds, never the same twice; another chain counts its own.
TEST_F(WarehouseStock, ANewItemCodeIsOneNoItemOfTheChainHolds)
{
    // Each call uses up a code, so the order of the calls below decides the numbers expected.
    const auto newCode = [](const Caller &c) {
        return attributeOf(c.verb(QStringLiteral("Shop_GetNewItemGlobalCode"), 0, QString()), QStringLiteral("NewItemGlobalCode"));
    };
    // The fixture's products were uploaded without a chain code, so the first one is still free.
    EXPECT_EQ(newCode(head), QStringLiteral("G000001"));
    // The branch made an item with the next code by hand.
    ASSERT_GT(uploadRow(branch, QStringLiteral("productitem"),
                        {{QStringLiteral("vhrCode"), QStringLiteral("B01")}, {QStringLiteral("vhrName"), QStringLiteral("发蜡")},
                         {QStringLiteral("intDataType"), QStringLiteral("1")}, {QStringLiteral("vhrGlobalCode"), QStringLiteral("G000002")},
                         {QStringLiteral("uGUID"), QStringLiteral("{g-branch-wax}")}})
                  .toInt(),
              0);
    // G000002 is held by the item made by hand, so the count steps over it to 3.
    EXPECT_EQ(newCode(branch), QStringLiteral("G000003"));
    // The head shop goes on from the code the branch was given: the count belongs to the chain,
    // not to the shop.
    EXPECT_EQ(newCode(head), QStringLiteral("G000004"));
    // The first chain has reached 4 by now, and the second still starts at 1.
    EXPECT_EQ(newCode(other), QStringLiteral("G000001"));
    // A caller without a session is given nothing.
    Caller stranger{server->baseUrl()};
    // A reply without the attribute and a fault text both read as empty here.
    EXPECT_TRUE(newCode(stranger).isEmpty());
}
