// The tools that rewrite stock wholesale: the rebuild of one product, the
// one-time conversion of old databases and the data clearing.
#include "StockFixture.h"

#include "core/common/TDataClearing.h"
#include "core/sys/DbLock.h"

#include <QProcess>

using namespace quellix;
using namespace quellix::test;

// The rebuild works from the bills alone. With 3 bought and 5 sold it links 3 and leaves 2 as a
// shortage, whatever the links and batches held before.
TEST_F(StockTest, RebuildLeavesWhatSalesOverPurchasesOweAsShortages)
{
    m_material->SetIsMaterialOutOfZero(false);
    product(1);
    const int buy = audited(TDM_Material::BuyIn, {{1, 3, 10}});
    const int sale = audited(TDM_Material::SaleOut, {{1, 5, 20}});
    // Links damaged by hand are rebuilt from the bills.
    db().exec(QStringLiteral("delete from Material_ProductOutEntry"));
    // A value that no correct booking gives here, so a line the rebuild passes over is noticed.
    db().exec(QStringLiteral("update Material_BillEntry set decStock=99"));
    // Drops the texts collected so far, so the list below holds the rebuild's own.
    m_waits.clear();
    m_material->RebuildProductStock(1);
    // The shortage is a link with in bill 0, and the same 2 stands as -2 on the sale's line.
    EXPECT_EQ(links(), (QStringList{QStringLiteral("%1>%2:3").arg(sale).arg(buy), QStringLiteral("%1>0:2").arg(sale)}));
    EXPECT_DOUBLE_EQ(lineStock(sale), -2);
    EXPECT_DOUBLE_EQ(lineStock(buy), 0);
    EXPECT_DOUBLE_EQ(productAmount(1), -2);
    // The wait window is opened once and closed again.
    EXPECT_EQ(m_waits, (QStringList{u("正在转换库存数据，请稍候..."), QStringLiteral("closed")}));
}

// The rebuild runs in a process of its own that dies in the middle, so what is found afterwards is
// what the database file itself holds.
TEST_F(StockTest, AKilledRebuildLeavesTheOldStock)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 3, 10}});
    audited(TDM_Material::BuyIn, {{1, 4, 12}});
    // Takes the 3 of the first batch and 2 of the second. With the next sale there are three links
    // to write, so the second is truly half way.
    const int sale = audited(TDM_Material::SaleOut, {{1, 5, 20}});
    audited(TDM_Material::SaleOut, {{1, 1, 20}});
    // Links, each line's stock and the product's amount as text, so one comparison covers them
    // together. A null stock is written as such to keep it apart from 0.
    const auto state = [this] {
        QStringList rows = links();
        QSqlQuery q = db().query(QStringLiteral("select intID, ifnull(decStock, 'null') from Material_BillEntry order by intID"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        rows << QString::number(productAmount(1));
        return rows;
    };
    const QStringList before = state();
    // The second link of the rebuild is written when the helper dies: the
    // old links are deleted and the batches reset by then.
    QProcess helper;
    // The arguments are the database file, the product and the number of the link at which the
    // helper dies.
    helper.start(QStringLiteral(QUELLIX_STOCK_REBUILD_HELPER),
                 {db().settings().databaseFile, QStringLiteral("1"), QStringLiteral("2")});
    ASSERT_TRUE(helper.waitForFinished(120000));
    // Has to be checked before the state: a helper that ended normally would leave the same state,
    // and the test would prove nothing.
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit) << helper.readAllStandardError().toStdString();
    EXPECT_EQ(state(), before);
    // Run to its end, the rebuild gives the same state.
    QProcess whole;
    // With 0 as the last argument the helper is not killed.
    whole.start(QStringLiteral(QUELLIX_STOCK_REBUILD_HELPER),
                {db().settings().databaseFile, QStringLiteral("1"), QStringLiteral("0")});
    ASSERT_TRUE(whole.waitForFinished(120000));
    EXPECT_EQ(whole.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(state(), before);
    // The sale of 5 is covered in full by 3 and 2, so nothing is owed on its line.
    EXPECT_DOUBLE_EQ(lineStock(sale), 0);
}

// The conversion runs while the object is made, and profile row 402 records that it was done.
TEST_F(StockTest, OldDatabasesAreConvertedOnce)
{
    product(1);
    // Bills of an old database: never audited, no links, batches unset.
    const int buy = bill(TDM_Material::BuyIn, {{1, 2, 60, 6}});
    const int sale = bill(TDM_Material::SaleOut, {{1, 5, 20}});
    db().exec(QStringLiteral("update Material_BillEntry set decStock=null"));
    // Without this row the next start takes the database for an old one.
    db().exec(QStringLiteral("delete from BasicData_SystemProfile where intID=402"));
    m_waits.clear();
    m_progress.clear();
    // Does the conversion; the checks below read its result.
    m_material = makeMaterial();
    EXPECT_EQ(cell(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=402")).toString(), QStringLiteral("2009-03-16"));
    EXPECT_EQ(cell(QStringLiteral("select vhrCategory || '/' || vhrKey from BasicData_SystemProfile where intID=402")).toString(),
              QStringLiteral("Material/UpgradeMaterialDB"));
    EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("intIsAudit=1 and vhrAuditMan=?"), {u("管理员")}), 2);
    // Two boxes of six are 12 pieces, and the sale of 5 leaves 7.
    EXPECT_DOUBLE_EQ(lineStock(buy), 7);
    EXPECT_DOUBLE_EQ(lineStock(sale), 0);
    EXPECT_DOUBLE_EQ(productAmount(1), 7);
    // One text and one "closed": the steps share a single wait window and differ in their progress
    // lines.
    EXPECT_EQ(m_waits.size(), 2);
    // The wait window says each step and how far it is.
    EXPECT_EQ(m_progress, (QStringList{u("正在重置库存批次... 0/0"), u("正在按先进先出重新出库... 0/1"),
                                       u("正在按先进先出重新出库... 1/1"), u("正在汇总商品库存... 0/1"),
                                       u("正在汇总商品库存... 1/1")}));
    // Converted once: a second start changes nothing.
    m_progress.clear();
    // A mark to be overwritten: a second conversion would put the batch back to 7.
    db().exec(QStringLiteral("update Material_BillEntry set decStock=1"));
    m_material = makeMaterial();
    EXPECT_DOUBLE_EQ(lineStock(buy), 1);
    EXPECT_TRUE(m_progress.isEmpty());
}

// With 250 products a line for each would be 250 reports; one for each whole per cent from 0 to
// 100 makes 101.
TEST_F(StockTest, ALongConversionReportsEachWholePerCentOnce)
{
    for (int id = 1; id <= 250; ++id)
        product(id);
    // Taking the mark away makes the next start convert again; there are no bills, so the products
    // alone set the count.
    db().exec(QStringLiteral("delete from BasicData_SystemProfile where intID=402"));
    m_progress.clear();
    m_material = makeMaterial();
    QStringList totalling;
    // Other steps report as well. Of the totalling lines the part after the space is kept, such as
    // "3/250".
    for (const QString &line : std::as_const(m_progress))
        if (line.startsWith(u("正在汇总商品库存")))
            totalling << line.section(QLatin1Char(' '), 1);
    ASSERT_EQ(totalling.size(), 101);
    EXPECT_EQ(totalling.first(), QStringLiteral("0/250"));
    // 1 and 2 of 250 are still below one per cent; 3 is 1.2 and the first to reach it.
    EXPECT_EQ(totalling[1], QStringLiteral("3/250"));
    EXPECT_EQ(totalling.last(), QStringLiteral("250/250"));
}

// Bills before the cut are removed and what they left becomes the opening balance: 4 bought and 1
// sold before the 15th give 3 at 10, while the purchase of the 20th stays a bill.
TEST_F(StockTest, ClearingMovesOldStockIntoOpeningBalances)
{
    product(1);
    m_now = QDateTime(QDate(2026, 1, 10), QTime(9, 0));
    audited(TDM_Material::BuyIn, {{1, 4, 10}});
    const int oldSale = audited(TDM_Material::SaleOut, {{1, 1, 20}});
    // Read now, because the clearing deletes this bill and its code is expected as the start of
    // the account.
    const QString lastOldCode = cell(QStringLiteral("select vhrBillCode from Material_Bill where intID=?"), {oldSale}).toString();
    m_now = QDateTime(QDate(2026, 1, 20), QTime(9, 0));
    const int newBuy = audited(TDM_Material::BuyIn, {{1, 2, 16}});

    // The sales side of the clearing with nothing to do: it gives no last code and drops the
    // numbering base, so the stock side is tested by itself.
    struct NoSale : ISaleClearing
    {
        QString GetLastAddCode() override { return {}; }
        void SetBillNumberingBase(DbConnection &, const QString &, const QString &, const QDateTime &) override {}
    } sale;
    const QDateTime cut(QDate(2026, 1, 15), QTime(0, 0));
    TDataClearing clearing(db(), m_sys->DBLock(), &sale, m_material.get());
    EXPECT_TRUE(clearing.MissingPartsText().isEmpty());
    clearing.CutData(cut);

    EXPECT_EQ(count(QStringLiteral("Material_Bill")), 1);
    // SQLite writes real numbers with a decimal point when it joins them into text, hence
    // "3.0/10.0".
    EXPECT_EQ(cell(QStringLiteral("select decBeginAmount || '/' || decBeginCostPrice from ProductAccount where intProductID=1")).toString(),
              QStringLiteral("3.0/10.0"));
    QDateTime begin;
    QString code;
    ASSERT_TRUE(m_material->GetBillAccountStart(begin, code));
    // The account starts after the last bill removed, and the date given is the cut itself.
    EXPECT_EQ(code, lastOldCode);
    EXPECT_EQ(begin, cut);
    // The opening 3 and the new batch of 2 make the stock.
    m_material->RecalcProducts({1});
    EXPECT_DOUBLE_EQ(productAmount(1), 5);
    EXPECT_DOUBLE_EQ(lineStock(newBuy), 2);
}

// The cut lies before the first bill, so there is nothing to remove. No opening balance may be
// written and no account start may be recorded.
TEST_F(StockTest, AClearingBeforeEveryBillChangesNothing)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 4, 10}});
    struct NoSale : ISaleClearing
    {
        QString GetLastAddCode() override { return {}; }
        void SetBillNumberingBase(DbConnection &, const QString &, const QString &, const QDateTime &) override {}
    } sale;
    TDataClearing(db(), m_sys->DBLock(), &sale, m_material.get()).CutData(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    EXPECT_EQ(count(QStringLiteral("Material_Bill")), 1);
    EXPECT_EQ(count(QStringLiteral("ProductAccount"), QStringLiteral("decBeginAmount is not null")), 0);
    QDateTime begin;
    QString code;
    // False stands for an account that has no start yet, which differs from one with an empty
    // code.
    EXPECT_FALSE(m_material->GetBillAccountStart(begin, code));
}

// The mark may move on only when the whole conversion has succeeded, or a failed start would leave
// the database unconverted for good.
TEST_F(StockTest, AFailedConversionKeepsItsMarkAndRunsAgain)
{
    product(1);
    const int buy = bill(TDM_Material::BuyIn, {{1, 2, 10}});
    db().exec(QStringLiteral("update Material_BillEntry set decStock=null"));
    // An older mark has to lead to a conversion just as a missing one does.
    db().exec(QStringLiteral("update BasicData_SystemProfile set vhrValue='2009-03-15' where intID=402"));
    // With the link table out of the way the conversion fails on a real database error.
    db().exec(QStringLiteral("alter table Material_ProductOutEntry rename to Material_ProductOutEntryAway"));
    m_waits.clear();
    EXPECT_THROW(makeMaterial(), Exception);
    // The wait window must close on the way out of the exception too.
    EXPECT_EQ(m_waits.last(), QStringLiteral("closed"));
    EXPECT_EQ(cell(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=402")).toString(), QStringLiteral("2009-03-15"));
    // The marks on the bills are part of the conversion, so none may remain after the failure.
    EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("intIsAudit=1")), 0);
    db().exec(QStringLiteral("alter table Material_ProductOutEntryAway rename to Material_ProductOutEntry"));
    // With the table back, an ordinary start completes the work; no repair is needed in between.
    m_material = makeMaterial();
    EXPECT_DOUBLE_EQ(lineStock(buy), 2);
    EXPECT_EQ(cell(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=402")).toString(), QStringLiteral("2009-03-16"));
}

// An audit of two lines is one unit: if it dies between the lines, the first line's links must not
// survive.
TEST_F(StockTest, AnAuditKilledHalfWayLeavesTheBillUnauditedWithoutLinks)
{
    product(1);
    product(2);
    audited(TDM_Material::BuyIn, {{1, 3, 10}, {2, 3, 10}});
    audited(TDM_Material::BuyIn, {{1, 3, 12}, {2, 3, 12}});
    // Each line takes 3 from the first batch and 2 from the second, which makes two links a line
    // and four in total.
    const int sale = bill(TDM_Material::SaleOut, {{1, 5, 20}, {2, 5, 20}});
    const auto state = [this] {
        QStringList rows = links();
        QSqlQuery q = db().query(QStringLiteral("select intID, ifnull(decStock, 'null') from Material_BillEntry order by intID"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        rows << QString::number(productAmount(1)) << QString::number(productAmount(2));
        return rows;
    };
    const QStringList before = state();
    // Starts the helper in its audit mode on the same file. killAt is the number of the link at
    // which it dies; 0 lets it finish.
    const auto run = [this, sale](int killAt) {
        QProcess helper;
        helper.start(QStringLiteral(QUELLIX_STOCK_REBUILD_HELPER),
                     {QStringLiteral("audit"), db().settings().databaseFile, QString::number(sale), QString::number(killAt)});
        EXPECT_TRUE(helper.waitForFinished(120000));
        return helper.exitStatus();
    };
    // Killed at the third link: the first line's links are written by then.
    EXPECT_EQ(run(3), QProcess::CrashExit);
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(m_material->IsBillAudited(sale));
    // The same bill can be audited after the crash, so nothing left behind stands in the way.
    EXPECT_EQ(run(0), QProcess::NormalExit);
    EXPECT_TRUE(m_material->IsBillAudited(sale));
    EXPECT_EQ(count(QStringLiteral("Material_ProductOutEntry")), 4);
    // 6 bought and 5 sold leave 1 of each product, read here from what the other process wrote.
    EXPECT_DOUBLE_EQ(productAmount(1), 1);
    EXPECT_DOUBLE_EQ(productAmount(2), 1);
}
