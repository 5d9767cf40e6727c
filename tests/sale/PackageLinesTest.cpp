// Package lines: the contents copied from the package with their dates,
// contents added and edited by hand, and the lines paid from a package card.
#include "EntryLinesFixture.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Tvx_StrTools.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// Checks the contents that travel with a package line, from the item tables into memory, through
// edits, and on into the sale tables. The fixture stores one package with five contents and
// supplies the business date and account categories through a shared answers object. Adding the
// package copies its contents under the line's reference, and later calls find them through that
// reference. Lines and contents are addressed by index while they are edited, but by reference
// wherever lines may be added or dropped. The last test passes payment strings in, lets them
// change the lines, and reads payment strings back out.
class PackageLinesTest : public EntryLinesTest
{
protected:
    void SetUp() override
    {
        EntryLinesTest::SetUp();
        // A fatal failure in the base set-up ends that function but not this one, so without this
        // check the inserts would run against an incomplete database.
        if (HasFatalFailure())
            return;
        // 会员套餐: a service twice, a card-money recharge, a points recharge,
        // and recharges of two extra accounts (30 days; a fixed date).
        bundle = item(0, QStringLiteral("202"), QStringLiteral("会员套餐"), QStringLiteral("HYTC"), 1000, 0, 0);
        // The rows are inserted in the order the first test expects them back. The account rows
        // use intType 3 with the account in intItemID: a negative id is a built-in card account, a
        // positive one an extra category.
        const QString inner = QStringLiteral("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID, decAmount, "
                                             "decMoney, decFundRate, intLifeLimitDays, dtmLifeLimitDate) values (?,?,?,?,?,?,?,?)");
        insert(inner, {bundle, 1, wash, 2, 100, 50, 0, QVariant()});
        insert(inner, {bundle, 2, 0, 0, 300, 100, 0, QVariant()});
        insert(inner, {bundle, 3, -1, 0, 50, 100, 0, QVariant()});
        insert(inner, {bundle, 3, 7, 0, 80, 100, 30, QVariant()});
        insert(inner, {bundle, 3, 8, 0, 60, 100, 0, QStringLiteral("2026-06-30 00:00:00")});
        // The package's own life is held on the item row, apart from the limits of its contents,
        // and ends up as the line's packageLifeLimitDate.
        db().exec(QStringLiteral("update ProductItem set intPackageLifeLimitDays=90 where intID=?"), {bundle});
    }

    // The chain's extra account categories: 7 funded once for 30 days, 8
    // funded once until a fixed date, 9 funded any time.
    static QDomDocument categories()
    {
        // The fields are defined by the class that reads them, so this table follows its layout.
        // They must exist before the table is opened and rows are appended.
        MemTable t;
        SaleEntryLines::DefineExtraAccountCateFields(t);
        t.open();
        const auto add = [&t](int id, const QString &name, int days, int once, const QString &date) {
            t.append();
            t.setValue(QStringLiteral("intID"), id);
            t.setValue(QStringLiteral("vhrCode"), QString::number(id));
            t.setValue(QStringLiteral("vhrName"), name);
            t.setValue(QStringLiteral("intLifeLimitDays"), days);
            t.setValue(QStringLiteral("intFundOnceOnly"), once);
            t.setValue(QStringLiteral("intStatus"), 0);
            if (!date.isEmpty())
                t.setValue(QStringLiteral("dtmLifeLimitDate"), date);
            t.post();
        };
        add(7, QStringLiteral("护理金"), 30, 1, QString());
        // This date differs on purpose from the one in the package row for account 8, so a test
        // can tell which of the two was used.
        add(8, QStringLiteral("年卡金"), 0, 1, QStringLiteral("2026-12-31 00:00:00"));
        add(9, QStringLiteral("储值金"), 0, 0, QString());
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("Data"));
        doc.appendChild(root);
        // The rows go under a root element that is already in the document, giving the lines
        // object the same kind of document an answer would carry.
        Tvx_XMLTools::SaveDataSetToXml(root, t);
        return doc;
    }

    // Builds lines in the new style and connects them to the fixture's answers. The lines keep a
    // pointer to that shared object, so it has to outlive them, and objects made later in the same
    // test get the same answers.
    std::unique_ptr<SaleEntryLines> newStyleLines()
    {
        SaleEntryLines::Options o;
        o.newStyle = true;
        auto lines = makeLines(o);
        // Reads the fixture's clock when asked, not when the lines are made, so the date limits
        // follow m_now at the time of the call.
        answers.businessDate = [this] { return m_now.date(); };
        answers.extraAccountCates = [] { return categories(); };
        lines->answers().context = &answers;
        return lines;
    }

    // Id of the package stored by SetUp, and 0 until then.
    int bundle = 0;
};

} // namespace

TEST_F(PackageLinesTest, ContentsComeFromThePackageWithTheirDates)
{
    auto lines = newStyleLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(bundle);
    // This date and the one for account 7 agree on a start of 2026-01-31: 90 days later is
    // 2026-05-01, and 30 days later is 2026-03-02, as February 2026 has 28 days.
    EXPECT_EQ(lines->LineAt(line).packageLifeLimitDate, QStringLiteral("2026-05-01 00:00:00"));
    struct Expect
    {
        const char *name;
        const char *amount;
        double money;
        double fund;
        const char *date;
    };
    // The fund figure is the money times its rate: 100 at 50 percent gives 50, and the recharges
    // at 100 percent keep their full amount. Recharges have no quantity and show dashes. Account 8
    // shows the package's date, 26-06-30, not the 2026-12-31 of its category.
    const std::vector<Expect> expected{
        {"洗剪吹", "2", 100, 50, "---"},
        {"[卡金账户充值]", "---", 300, 300, "---"},
        {"[卡积分账户充值]", "---", 50, 50, "---"},
        {"[‘护理金’账户充值]", "---", 80, 80, "26-03-02"},
        {"[‘年卡金’账户充值]", "---", 60, 60, "26-06-30"},
    };
    // Returns positions in the shared InnerItems list, not the contents themselves, so each result
    // is looked up there.
    const std::vector<int> rows = lines->LineInnerItems(lines->LineAt(line).ref());
    // The loop uses one index for both lists, so a difference in length has to stop the test here.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SaleEntryLines::InnerItem &in = lines->InnerItems()[std::size_t(rows[i])];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(lines->InnerItemName(in), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(SaleEntryLines::InnerItemAmountText(in), QString::fromUtf8(expected[i].amount));
        EXPECT_DOUBLE_EQ(in.money, expected[i].money);
        EXPECT_DOUBLE_EQ(in.fundMoney, expected[i].fund);
        EXPECT_EQ(lines->InnerItemDateText(in), QString::fromUtf8(expected[i].date));
    }
    EXPECT_TRUE(lines->HasPackageInnerItems());

    // Saved and read back with the line.
    const int billId = bill(QStringLiteral("000001"));
    save(*lines, billId);
    // A fresh object has nothing in memory, so what it shows must have come from the database.
    auto again = newStyleLines();
    again->LoadBill(billId);
    ASSERT_EQ(again->Lines().size(), 1u);
    EXPECT_EQ(again->LineInnerItems(again->LineAt(0).ref()).size(), 5u);
    EXPECT_EQ(again->LineAt(0).packageLifeLimitDate, QStringLiteral("2026-05-01 00:00:00"));
    // The stored limit is the calculated date, not the number of days, so reading the bill on a
    // later day does not move it.
    EXPECT_EQ(cell(QStringLiteral("select dtmLifeLimitDate from Sale_PackageInnerItems where intItemID=7")).toString(),
              QStringLiteral("2026-03-02 00:00:00"));
}

TEST_F(PackageLinesTest, ContentsAddedByHandAreChecked)
{
    auto lines = newStyleLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(bundle);
    struct Case
    {
        int kind;
        int id;
        const char *message;
    };
    // In order: a second card-money recharge, two accounts the package already has, the package
    // inside itself, another package inside it, and a service already present. Recharges are
    // compared by account, items by item id.
    for (const Case &c : {Case{2, 0, "卡金账户充值项目已存在不能再次加入"}, Case{3, -1, "该附加金额账户已存在"},
                          Case{3, 7, "该附加金额账户已存在"}, Case{1, bundle, "套餐项目不能将自身加为套内项目"},
                          Case{1, package, "不能将其他套餐项目加为本项目的套内项目"},
                          Case{1, wash, "被加入的项目当前已存在于套内项目之内，不能再次加入"}}) {
        SCOPED_TRACE(c.message);
        expectRaises([&] { lines->AddInnerItem(line, c.kind, c.id); }, QString::fromUtf8(c.message));
    }
    // Six refusals must leave the five copied contents as they were, with no half-added row.
    EXPECT_EQ(lines->LineInnerItems(lines->LineAt(line).ref()).size(), 5u);

    // A category funded once gets its date; one funded any time shows none
    // and a date typed on it is cleared.
    const int once = lines->AddInnerItem(line, 3, -2);
    EXPECT_EQ(lines->InnerItemName(lines->InnerItems()[std::size_t(once)]), QStringLiteral("[卡赠送账户充值]"));
    const int any = lines->AddInnerItem(line, 3, 9);
    // An amount of 5 is typed along with the date, and both are dropped: a recharge has no
    // quantity, and this category has no limit.
    lines->SetInnerItem(any, 5, 20, QStringLiteral("2026-02-01 00:00:00"));
    EXPECT_EQ(lines->InnerItems()[std::size_t(any)].lifeLimitDate, QString());
    EXPECT_EQ(lines->InnerItems()[std::size_t(any)].amount, 0.0);
    EXPECT_EQ(lines->InnerItemDateText(lines->InnerItems()[std::size_t(any)]), QStringLiteral("---"));
    // An account missing from the categories is accepted and merely shown as unknown, unlike an
    // unknown item, which blocks the save further down.
    const int unknown = lines->AddInnerItem(line, 3, 42);
    EXPECT_EQ(lines->InnerItemName(lines->InnerItems()[std::size_t(unknown)]), QStringLiteral("[未知账户种类]"));

    // Values refused when the row is stored; the row keeps its old ones.
    const int added = lines->AddInnerItem(line, 1, perm);
    EXPECT_EQ(lines->InnerItemName(lines->InnerItems()[std::size_t(added)]), QStringLiteral("[服务端无此项目]"));
    struct Edit
    {
        int row;
        double amount, money;
        const char *message;
    };
    // The limits differ by kind. A recharge needs money above 0, while an item needs an amount
    // above 0 but may have money of exactly 0.
    for (const Edit &e : {Edit{any, 0, 0, "套内充值项目金额不能小于等于0"}, Edit{added, 0, 10, "套内项目数量不能小于等于0"},
                          Edit{added, 1, -1, "套内项目名义金额不能小于0"}}) {
        SCOPED_TRACE(e.message);
        // Taken as a copy, because a reference would show the row after the attempt and the
        // comparison would prove nothing.
        const SaleEntryLines::InnerItem before = lines->InnerItems()[std::size_t(e.row)];
        expectRaises([&] { lines->SetInnerItem(e.row, e.amount, e.money, QString()); }, QString::fromUtf8(e.message));
        EXPECT_EQ(lines->InnerItems()[std::size_t(e.row)].money, before.money);
        EXPECT_EQ(lines->InnerItems()[std::size_t(e.row)].amount, before.amount);
    }
    // Gives the row a valid amount, with money at the lowest value allowed, so the refusal that
    // follows comes from the unknown item and not from its figures.
    lines->SetInnerItem(added, 1, 0, QString());

    // An item the server does not know stops the whole save.
    const int billId = bill(QStringLiteral("000001"));
    expectRaises([&] { save(*lines, billId); }, QStringLiteral("消费项目的套内项目中有的项目在服务端无此项目"));
    // The check has to come before anything is written, or must undo it: the package line itself
    // is sound, yet it is not stored either.
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry")), 0);
    lines->DeleteInnerItem(added);
    save(*lines, billId);
    // The five copied contents plus the three recharges added by hand, -2, 9 and 42, make 8. The
    // unknown item was deleted before this save.
    EXPECT_EQ(count(QStringLiteral("Sale_PackageInnerItems")), 8);
}

TEST_F(PackageLinesTest, AnyLineOfTheBillCountsForPackageContents)
{
    auto lines = newStyleLines();
    lines->LoadBill(0);
    lines->AddItem(wash);
    EXPECT_FALSE(lines->HasPackageInnerItems());
    // The package is placed between two plain items, so looking at just the first or the last line
    // would miss it.
    const int second = lines->AddItem(package);
    lines->AddItem(perm);
    EXPECT_TRUE(lines->HasPackageInnerItems());
    // Another item on the package line takes its contents away.
    lines->SetLineItem(second, dye);
    EXPECT_FALSE(lines->HasPackageInnerItems());
}

TEST_F(PackageLinesTest, SpecifiedPayAppendsBindsAndDropsLines)
{
    auto lines = newStyleLines();
    lines->LoadBill(0);
    int totals = 0;
    lines->OnTotalsChanged = [&] { ++totals; };
    const int kept = lines->AddItem(perm);
    // Binds a line to a package card account. The line is named by its reference, which goes into
    // the string as ItemDetailID.
    lines->SetLinePayBandAccounts({QStringLiteral("ItemDetailID=%1;PayBandAccountID=55").arg(lines->LineAt(kept).ref())});
    EXPECT_EQ(lines->LineAt(kept).payBandAccountId, 55);
    const int dropped = lines->AddItem(dye);
    lines->SetLinePayBandAccounts({QStringLiteral("ItemDetailID=%1;PayBandAccountID=56").arg(lines->LineAt(dropped).ref())});
    // References are noted down now because applying the payment drops a line, after which the
    // indexes may point to other lines.
    const int keptRef = lines->LineAt(kept).ref();
    const int plain = lines->AddItem(shampoo);
    const int plainRef = lines->LineAt(plain).ref();

    // The first entry names an existing line. The other two carry ItemDetailID 0, so they have no
    // line yet, and the second also leaves its price empty.
    QStringList pay{
        QStringLiteral("ItemDetailID=%1;ConsumeCate=1;AccountID=61;ItemID=%2;ItemType=1;Amount=2;PackageName=A;Price=120")
            .arg(keptRef).arg(perm),
        QStringLiteral("ItemDetailID=0;ConsumeCate=2;AccountID=62;ItemID=%1;ItemType=1;Amount=1;PackageName=B;Price=")
            .arg(wash),
        QStringLiteral("ItemDetailID=0;ConsumeCate=3;AccountID=63;ItemID=%1;ItemType=1;Amount=1;PackageName=C;Price=9")
            .arg(wash),
    };
    // Adding items has already raised the counter, so it is cleared to count the notifications of
    // the next call alone. That call changes several lines but must report once.
    totals = 0;
    lines->ApplySpecifiedPay(pay, true);
    EXPECT_EQ(totals, 1);
    // Three remain: the perm line bound anew, the shampoo line and one appended wash line. Shampoo
    // had no package account, so being absent from the payment does not remove it.
    ASSERT_EQ(lines->Lines().size(), 3u);   // the dye line bound to 56 is gone
    EXPECT_GE(lines->IndexOfLine(plainRef), 0);
    const SaleEntryLines::Line &a = lines->LineAt(lines->IndexOfLine(keptRef));
    EXPECT_EQ(a.payBandAccountId, 61);
    EXPECT_DOUBLE_EQ(a.amount, 2);
    // The payment's price and amount replace those of the line: 2 * 120 = 240.
    EXPECT_DOUBLE_EQ(a.discountTotal, 240);
    EXPECT_EQ(a.packageName, QStringLiteral("A"));
    // The list is changed in place: an appended line's reference is written back as BillDetailID,
    // so the caller can match payment and line. It is negative while the line is unsaved.
    const int appendedRef = Tvx_StrTools::GetParamValue(pay[1], QStringLiteral("BillDetailID")).toInt();
    ASSERT_LT(appendedRef, 0);
    const SaleEntryLines::Line &b = lines->LineAt(lines->IndexOfLine(appendedRef));
    EXPECT_EQ(b.itemId, wash);
    EXPECT_EQ(b.payBandAccountId, 62);
    // An empty price counts as 0, so PayMoney comes back as "0" and not as an empty value.
    EXPECT_DOUBLE_EQ(b.price, 0);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(pay[1], QStringLiteral("PayMoney")), QStringLiteral("0"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(pay[0], QStringLiteral("PayMoney")), QStringLiteral("240"));
    // The entry with ConsumeCate 3 gets no reference because no line is made for it, although it
    // names the same item as the second.
    EXPECT_TRUE(Tvx_StrTools::GetParamValue(pay[2], QStringLiteral("BillDetailID")).isEmpty());
    // A line paid from the package card never counts as a changed discount.
    EXPECT_FALSE(lines->IsDiscountChanged());

    const QStringList payLines = lines->GetPackagePayLines();
    // Only the two lines bound to a package account are reported; the shampoo line is left out.
    ASSERT_EQ(payLines.size(), 2);
    // Keys in the payment side's order, values as the line holds them.
    QStringList names;
    for (const QString &pair : payLines[0].split(QLatin1Char(';')))
        names.append(pair.section(QLatin1Char('='), 0, 0));
    EXPECT_EQ(names, (QStringList{QStringLiteral("consumecate"), QStringLiteral("paybandaccountid"), QStringLiteral("price"),
                                  QStringLiteral("amount"), QStringLiteral("paymoney"), QStringLiteral("itemdetailid"),
                                  QStringLiteral("itemid")}));
    // Looks keys up in mixed case although they are written in lower case, so the look-up has to
    // ignore case.
    const auto value = [&](const char *name) { return Tvx_StrTools::GetParamValue(payLines[0], QLatin1String(name)); };
    EXPECT_EQ(value("ConsumeCate"), QStringLiteral("1"));
    EXPECT_EQ(value("PayBandAccountID"), QStringLiteral("61"));
    EXPECT_EQ(value("Price"), QStringLiteral("120"));
    EXPECT_EQ(value("Amount"), QStringLiteral("2"));
    EXPECT_EQ(value("PayMoney"), QStringLiteral("240"));
    EXPECT_EQ(value("ItemDetailID").toInt(), keptRef);
    EXPECT_EQ(value("ItemID").toInt(), perm);
}
