/*
 * Checks how the data layer handles packages sold on a bill: building the parameter lines for the
 * server, writing the server's keys back, voiding packages, and two smaller reads about extra
 * account categories. Each test inserts its own rows, calls the m_dao method under test and
 * compares the returned text or the stored rows. The rows form a chain that has to be built from
 * the top: a bill, then its entries, then the inner items of an entry, each insert returning the
 * key that the next one needs.
 */
#include "DaoFixture.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDomDocument>

using namespace quellix;
using namespace quellix::test;

namespace {

} // namespace

class PackageTest : public DaoTest
{
protected:
    // The defaults give a settled bill that is not voided, the state GetBillPackageItems asks for.
    // The number comes from the row count, so deleting bills inside a test could bring back a
    // number already in use.
    int bill(int cardId, int settled = 1, int voided = 0)
    {
        // Bill numbers are unique: the first bill is S0009, the next S0010...
        return insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, intCardID, intIsAccount, intBackOut) values "
                                     "('S' || printf('%04d', 9 + (select count(*) from Sale_Bill)), ?, ?, ?)"),
                      {cardId, settled, voided});
    }
    // Without a lifeLimit the invalid QVariant is bound as SQL NULL, which stands for a package
    // with no expiry date.
    int entry(int billId, int itemId, const QVariant &lifeLimit = QVariant())
    {
        return insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemID, dtmPackageLifeLimitDate) values (?, ?, ?)"),
                      {billId, itemId, lifeLimit});
    }
    // The type decides how the row is reported later: 1 is a counted item with its own item key, 2
    // is a sum of money with itemId 0, and 3 is an extra account whose itemId holds the account
    // category.
    int inner(int entryId, int type, int itemId, double amount, double money, double fund, const QVariant &lifeLimit = QVariant())
    {
        return insert(QStringLiteral("insert into Sale_PackageInnerItems (intSaleEntryID, intType, intItemID, decAmount, decMoney, "
                                     "decFundMoney, dtmLifeLimitDate) values (?, ?, ?, ?, ?, ?, ?)"),
                      {entryId, type, itemId, amount, money, fund, lifeLimit});
    }
    // Inner items and the packages themselves are mapped under the same table id, so a test has to
    // give them different local keys, as with 11 and 10 below.
    void globalKey(int local, int global)
    {
        insert(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, ?, ?)"),
               {local, global});
    }
};

TEST_F(PackageTest, AWalkInBillLeavesTheListAlone)
{
    const int b = bill(0);
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int cardId = -1;
    QString code;
    QStringList list{QStringLiteral("keep=1")};
    m_dao->GetBillPackageItems(b, cardId, list, code);
    EXPECT_EQ(cardId, 0);
    EXPECT_EQ(code, QStringLiteral("S0009"));
    // With card 0 the method still reports the card and the bill code but returns before it clears
    // or fills the list.
    EXPECT_EQ(list, QStringList{QStringLiteral("keep=1")});
}

TEST_F(PackageTest, AnUnsettledOrVoidedBillIsNotFound)
{
    // Three ways to miss: a bill not settled, a bill settled but voided, and a key with no row.
    // They must raise the same message, so a caller can't tell them apart.
    for (const int b : {bill(5, 0, 0), bill(5, 1, 1), 999}) {
        int cardId = 0;
        QString code;
        QStringList list;
        expectRaises([&] { m_dao->GetBillPackageItems(b, cardId, list, code); }, "处理的账单不存在");
    }
}

TEST_F(PackageTest, PackageLinesCarryTheServerKeysAndAmounts)
{
    const int b = bill(5);
    const int e = entry(b, 10, QStringLiteral("2026-12-31 00:00:00"));
    // This limit falls on midnight and is expected as a bare date, while the next row's 18:30 has
    // to keep its time part.
    const int counted = inner(e, 1, 11, 3, 300, 270, QStringLiteral("2026-06-30 00:00:00"));
    const int money = inner(e, 2, 0, 0, 500, 450, QStringLiteral("2026-06-30 18:30:00"));
    const int extra = inner(e, 3, 4, 0, 80.5, 80.5);
    // Both keys are needed for the counted line: 10 is the package on the entry and 11 the item
    // inside it.
    globalKey(10, 1010);
    globalKey(11, 1011);
    int cardId = 0;
    QString code;
    // The old element must be gone afterwards: on success the list is replaced, so exactly three
    // lines remain.
    QStringList list{QStringLiteral("old=1")};
    m_dao->GetBillPackageItems(b, cardId, list, code);
    EXPECT_EQ(cardId, 5);
    ASSERT_EQ(list.size(), 3);
    // Hyphens inside a value are escaped as %2D. A single arg() call fills just the lowest marker,
    // %1, and so leaves the %2 of each %2D alone; chaining a second arg() here would overwrite
    // those escapes.
    EXPECT_EQ(list[0], QStringLiteral("ID=%1;ItemID=1011;FundTime=3;Money=300;FundMoney=270;PackageItemID=1010;"
                                      "PackageLifeLimitDate=2026%2D12%2D31;LifeLimitDate=2026%2D06%2D30")
                           .arg(counted));
    EXPECT_EQ(test::paramField(list[1], "ID").toInt(), money);
    // A money line has no item, which is reported as -1 rather than as the stored 0.
    EXPECT_EQ(test::paramField(list[1], "ItemID"), QStringLiteral("-1"));
    EXPECT_EQ(test::paramField(list[1], "AccountCate"), QStringLiteral("1"));
    EXPECT_EQ(test::paramField(list[1], "FundTime"), QStringLiteral("0"));
    EXPECT_EQ(test::paramField(list[1], "Money"), QStringLiteral("500"));
    EXPECT_EQ(test::paramField(list[1], "FundMoney"), QStringLiteral("450"));
    EXPECT_EQ(test::paramField(list[1], "LifeLimitDate"), QStringLiteral("2026-06-30 18:30:00"));
    // The entry's package does have a server key here, yet it is reported on the counted line and
    // not on this one.
    EXPECT_TRUE(test::paramField(list[1], "PackageItemID").isEmpty());
    EXPECT_EQ(test::paramField(list[2], "ID").toInt(), extra);
    // The itemId 4 of a type 3 row comes back as the account category, in two fields.
    EXPECT_EQ(test::paramField(list[2], "AccountCate"), QStringLiteral("4"));
    EXPECT_EQ(test::paramField(list[2], "ACateID"), QStringLiteral("4"));
    EXPECT_EQ(test::paramField(list[2], "Money"), QStringLiteral("80.5"));
    EXPECT_TRUE(test::paramField(list[2], "LifeLimitDate").isEmpty());
}

TEST_F(PackageTest, ACountedItemWithoutServerKeyIsRefused)
{
    const int b = bill(5);
    const int e = entry(b, 10);
    inner(e, 1, 11, 3, 300, 270);
    struct Case
    {
        int itemKey;
        int packageKey;
        const char *message;
    };
    // A mapping row with global key 0 counts as no mapping. The first case leaves the inner item
    // without a server key, the second the package, and each has its own message.
    for (const Case &c : {Case{0, 1010, "套餐计次项目在服务端不存在或与本地项目未建立正常的对应关系"},
                          Case{1011, 0, "套餐项目在服务端不存在或与本地项目未建立正常的对应关系"}}) {
        // Both local keys are mapped afresh for each case, so the rows of the previous round must
        // go first.
        m_db->exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords"));
        globalKey(11, c.itemKey);
        globalKey(10, c.packageKey);
        int cardId = 0;
        QString code;
        QStringList list{QStringLiteral("keep=1")};
        expectRaises([&] { m_dao->GetBillPackageItems(b, cardId, list, code); }, c.message);
        // A refusal must leave the caller's list as it was, not cleared or half filled.
        EXPECT_EQ(list, QStringList{QStringLiteral("keep=1")});
    }
}

TEST_F(PackageTest, WritingBackTheServersKeys)
{
    const int b = bill(5);
    const int e = entry(b, 10);
    const int i1 = inner(e, 1, 11, 3, 300, 270);
    const int i2 = inner(e, 2, 0, 0, 500, 450);
    // The second line carries a package but no account keys, so it must neither touch its item's
    // account columns nor add a result record.
    m_dao->SetPackageItemAccounts(b, {QStringLiteral("ID=%1;AccountDetailID=700;AccountID=70;PackageID=9").arg(i1),
                                      QStringLiteral("ID=%1;PackageID=8").arg(i2)});
    EXPECT_EQ(count(QStringLiteral("Sale_PackageInnerItems"),
                    QStringLiteral("intID=%1 and intAccountDetailID=700 and intAccountID=70").arg(i1)),
              1);
    EXPECT_EQ(count(QStringLiteral("Sale_PackageInnerItems"), QStringLiteral("intID=%1 and intAccountDetailID is null").arg(i2)), 1);
    EXPECT_EQ(count(QStringLiteral("Card_AccountOperateResultDetails")), 1);
    EXPECT_EQ(count(QStringLiteral("Card_AccountOperateResultDetails"),
                    QStringLiteral("intBillID=%1 and intType=2 and intDetailID=700").arg(b)),
              1);
    // The first package written back stays.
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intBuyPackageID from Sale_BillEntry where intID=?"), {e}).toInt(), 9);
}

// Package 1 is still valid, so it and its two account sets change to status 1. Package 2 is
// already invalid and package 3 has no Card_Package row; for both the call must stop before the
// account sets, and the count stays at 2.
TEST_F(PackageTest, InvalidatingAPackageOnlyOnce)
{
    m_db->exec(QStringLiteral("insert into Card_Package (intID, intStatus) values (1, 0), (2, 1)"));
    m_db->exec(QStringLiteral("insert into Card_AccountSet (intPackageID, intStatus) values (1, 0), (1, 0), (2, 0), (3, 0)"));
    m_dao->InvalidateCardPackage(1);
    EXPECT_EQ(count(QStringLiteral("Card_Package"), QStringLiteral("intID=1 and intStatus=1")), 1);
    EXPECT_EQ(count(QStringLiteral("Card_AccountSet"), QStringLiteral("intStatus=1")), 2);
    m_dao->InvalidateCardPackage(2);
    m_dao->InvalidateCardPackage(3);
    EXPECT_EQ(count(QStringLiteral("Card_AccountSet"), QStringLiteral("intStatus=1")), 2);
}

TEST_F(PackageTest, TheRevokeDocumentListsWhatTheServerMustVoid)
{
    // QDomElement is a handle to a shared node, so what the method appends to root shows up in
    // doc. An indent of -1 writes the XML without line breaks, which allows comparing whole
    // strings.
    auto documentOf = [&](int billId) {
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("Data"));
        doc.appendChild(root);
        m_dao->GetBillInvalidItems(billId, root);
        return doc.toString(-1);
    };
    const int plain = bill(5);
    entry(plain, 1);
    // An entry with no inner items isn't a package, so not even the empty lists are written.
    EXPECT_EQ(documentOf(plain), QStringLiteral("<Data Has=\"0\"/>"));

    const int unfunded = bill(5);
    inner(entry(unfunded, 10), 1, 11, 3, 300, 270);
    // A package with no server keys yet gets its three lists, but they are empty and Has stays 0.
    EXPECT_EQ(documentOf(unfunded),
              QStringLiteral("<Data Has=\"0\"><AccountDetails/><InvalidPackageSet/><InvalidAccountSet/></Data>"));

    const int funded = bill(5);
    const int e = entry(funded, 10);
    m_db->exec(QStringLiteral("update Sale_BillEntry set intBuyPackageID=9 where intID=?"), {e});
    const int i1 = inner(e, 1, 11, 3, 300, 270);
    // This item has no account keys and must add nothing to the lists.
    inner(e, 2, 0, 0, 500, 450);
    m_db->exec(QStringLiteral("update Sale_PackageInnerItems set intAccountDetailID=700, intAccountID=70 where intID=?"), {i1});
    EXPECT_EQ(documentOf(funded), QStringLiteral("<Data Has=\"1\"><AccountDetails><DetailID>700</DetailID></AccountDetails>"
                                                 "<InvalidPackageSet><PackageID>9</PackageID></InvalidPackageSet>"
                                                 "<InvalidAccountSet><AccountID>70</AccountID></InvalidAccountSet></Data>"));
}

TEST_F(PackageTest, ExtraAccountCategoriesAsARecordSet)
{
    // The codes run against the keys, so 'one' coming before 'two' shows that the rows are sorted
    // by code.
    m_db->exec(QStringLiteral("insert into su_Card_ExtraAccountCate (intID, vhrCode, vhrName) values (1, 'B', 'two'), (2, 'A', 'one')"));
    const QDomDocument doc = m_dao->GetExtraAccountCateXml();
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Data"));
    EXPECT_TRUE(doc.toString().contains(QStringLiteral("utf-8"), Qt::CaseInsensitive));
    const QString xml = doc.toString(-1);
    EXPECT_TRUE(xml.contains(QStringLiteral("RecordSet")));
    EXPECT_LT(xml.indexOf(QStringLiteral("one")), xml.indexOf(QStringLiteral("two")));
}

TEST_F(PackageTest, AnItemsPriceForAnExtraAccount)
{
    // The prices are layered: item 1 has a row for the extra account, item 2 a price set row, item
    // 3 just its own list price, and item 4 is stopped.
    m_db->exec(QStringLiteral("insert into ProductItem (intID, vhrName, decOutPrice, bitIsStop) values "
                              "(1, 'cut', 50, 0), (2, 'dye', 200, 0), (3, 'perm', 300, 0), (4, 'old', 10, 1)"));
    m_db->exec(QStringLiteral("insert into Card_ExtraAccountCateItemPrice (intCEACID, intItemID, intPriceCate, decPrice, decDiscount) "
                              "values (8, 1, 1, 40, 0.9)"));
    m_db->exec(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, decPrice) values (2, 1, 1, 180)"));
    struct Case
    {
        int item;
        double price;
        double discount;
    };
    // The first source that has a price wins: 40 with its discount, then 180, then 300. A discount
    // of -1 means none was set, and a price of -1 means the item is stopped or unknown.
    for (const Case &c : {Case{1, 40, 0.9}, Case{2, 180, -1}, Case{3, 300, -1}, Case{4, -1, -1}, Case{99, -1, -1}}) {
        double price = 0;
        double discount = 0;
        m_dao->GetExtraAccountItemPrice(1, 8, c.item, price, discount);
        EXPECT_DOUBLE_EQ(price, c.price) << c.item;
        EXPECT_DOUBLE_EQ(discount, c.discount) << c.item;
    }
}
