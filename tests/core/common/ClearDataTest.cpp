/*
 * Checks TDataClearing against a real database file, with fakes in place of the sale and stock
 * modules. The fixture fills the cashier and stock tables with rows on both sides of one cut-off,
 * and the fakes write down the calls they get as strings, so a test can compare the rows left over
 * as well as the order of the calls. Where nothing may change, a text snapshot of the tables is
 * taken before and after the cut and the two must be equal.
 */
#include "CommonFixture.h"

#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "tests/testmain/ThreadState.h"
#include "core/common/TDataClearing.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <atomic>
#include <thread>

using namespace quellix;
using quellix::test::TempDatabase;

namespace {

struct FakeSale : ISaleClearing
{
    QStringList calls;
    QString GetLastAddCode() override { return QStringLiteral("A0009"); }
    void SetBillNumberingBase(DbConnection &, const QString &code, const QString &add, const QDateTime &cut) override
    {
        calls << QStringLiteral("%1|%2|%3").arg(code, add, cut.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
};

struct FakeStock : IStockClearing
{
    QStringList calls;
    // When set, ClearBillsBefore throws after its deletes have run, so there is real work for the
    // rollback to undo.
    bool failOnClear = false;
    // The balance depends only on the id, which makes the expected money easy to work out:
    // material 7 gives 7 * 2.5 = 17.5.
    Balance GetProductBalance(int id, const QDateTime &) override { return {double(id), 2.5, id * 2.5}; }
    void SetProductOpeningBalance(DbConnection &, int id, const Balance &b, const QDateTime &) override
    {
        calls << QStringLiteral("open %1 %2").arg(id).arg(b.money);
    }
    void SetBillAccountStart(DbConnection &, const QString &code, const QDateTime &) override { calls << QStringLiteral("start ") + code; }
    void ClearBillsBefore(DbConnection &db, const QDateTime &cut) override
    {
        calls << QStringLiteral("clear");
        // The entries go first, because the subquery finds them through bills that must still be
        // there.
        db.exec(QStringLiteral("delete from Material_BillEntry where intBillID in (select intID from Material_Bill where dtmBillDate<=?)"), {cut});
        db.exec(QStringLiteral("delete from Material_Bill where dtmBillDate<=?"), {cut});
        if (failOnClear)
            throw Exception(QStringLiteral("库存截断失败"));
    }
};

struct ClearFixture : ::testing::Test
{
    TempDatabase tdb;
    DbLock lock;
    FakeSale sale;
    FakeStock stock;
    // S002 carries exactly this second and S003 the next one, so the pair shows that the cut-off
    // itself is included.
    const QDateTime cut{QDate(2023, 6, 30), QTime(23, 59, 59)};

    ClearFixture()
    {
        DbConnection &db = *tdb.db;
        // Bills 1 and 2 before the cut, 3 after; bill 1 has a deposit line too.
        db.exec(QStringLiteral("insert into Sale_Bill (intID, vhrBillCode, dtmFillDate) values"
                               " (1, 'S001', '2023-01-05 10:00:00'), (2, 'S002', '2023-06-30 23:59:59'),"
                               " (3, 'S003', '2023-07-01 00:00:00')"));
        // Only the intType 1 rows of bills 1 and 2 are to go. The 500 and the 40 carry the same
        // bill numbers under other types and must stay, so a delete by intBillID alone would be
        // caught.
        db.exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, curMoney) values"
                               " (1, 1, 10), (1, 2, 20), (1, 3, 30), (2, 1, 500), (3, 2, 40)"));
        db.exec(QStringLiteral("insert into Sale_BillEntry (intID, intBillID) values (11, 1), (12, 2), (13, 3)"));
        db.exec(QStringLiteral("insert into Sale_EntryEmployee (intSaleEntryID) values (11), (12), (13)"));
        db.exec(QStringLiteral("insert into Material_Bill (intID, vhrBillCode, dtmBillDate) values"
                               " (1, 'M001', '2023-02-01 09:00:00'), (2, 'M002', '2023-08-01 09:00:00')"));
        // Material 7 stands twice on bill 1 but must get one opening balance. Material 9 is only
        // on the bill after the cut-off and must get none.
        db.exec(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID) values (1, 7), (1, 8), (1, 7), (2, 9)"));
    }

    // Turns every row of the six tables into one line of text, ordered by intID so that two
    // snapshots compare reliably. A null and an empty text look the same in it.
    QString snapshot()
    {
        QStringList all;
        for (const char *table : {"Sale_Bill", "Sale_BillPayDetails", "Sale_BillEntry", "Sale_EntryEmployee",
                                  "Material_Bill", "Material_BillEntry"}) {
            QSqlQuery q = tdb.db->query(QStringLiteral("select * from %1 order by intID").arg(QLatin1String(table)));
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                all << QLatin1String(table) + QLatin1Char(':') + row.join(QLatin1Char(','));
            }
        }
        return all.join(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(ClearFixture, CutDeletesBillsUpToAndIncludingTheCutOffAndKeepsDepositLines)
{
    TDataClearing clearing(*tdb.db, lock, &sale, &stock);
    QStringList status;
    QList<int> salePositions;
    int materialMax = 0;
    clearing.OnStatus = [&](const QString &s) { status << s; };
    clearing.OnSaleProgress = [&](int p, int) { salePositions << p; };
    clearing.OnMaterialProgress = [&](int, int m) { materialMax = m; };
    clearing.CutData(cut);

    EXPECT_EQ(tdb.count(QStringLiteral("Sale_Bill")), 1);
    EXPECT_EQ(tdb.db->scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intType=1")).toInt(), 1);
    EXPECT_EQ(tdb.db->scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intType<>1")).toInt(), 2);
    EXPECT_EQ(tdb.count(QStringLiteral("Sale_BillEntry")), 1);
    EXPECT_EQ(tdb.count(QStringLiteral("Sale_EntryEmployee")), 1);
    EXPECT_EQ(tdb.count(QStringLiteral("Material_Bill")), 1);
    // The numbering base is taken from S002, the latest bill removed, and is written once, not
    // once per bill.
    EXPECT_EQ(sale.calls, QStringList{QStringLiteral("S002|A0009|2023-06-30 23:59:59")});
    // The order matters as much as the content: one opening balance per material, then the start
    // code M001, and the deletion of the bills last.
    EXPECT_EQ(stock.calls, (QStringList{QStringLiteral("open 7 17.5"), QStringLiteral("open 8 20"),
                                        QStringLiteral("start M001"), QStringLiteral("clear")}));
    EXPECT_EQ(salePositions, (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(materialMax, 4);
    EXPECT_EQ(status.last(), QStringLiteral("数据截断完成!"));
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(tdb.db->transactionDepth(), 0);
}

TEST_F(ClearFixture, CutOffBeforeTheFirstBillDeletesNothingAndWritesNoNumberingBase)
{
    const QString before = snapshot();
    TDataClearing clearing(*tdb.db, lock, &sale, &stock);
    clearing.CutData(QDateTime(QDate(2022, 1, 1), QTime(0, 0)));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(sale.calls.isEmpty());
    // The stock module is still asked to clear, but its deletes match no row, and no opening
    // balance or start code is written.
    EXPECT_EQ(stock.calls, QStringList{QStringLiteral("clear")});
}

TEST_F(ClearFixture, ClearingThatFailsHalfWayLeavesEveryTableAsBefore)
{
    const QString before = snapshot();
    stock.failOnClear = true;   // after the cashier tables and the stock bills were deleted
    TDataClearing clearing(*tdb.db, lock, &sale, &stock);
    try {
        clearing.CutData(cut);
        FAIL();
    } catch (const Exception &e) {
        // The text proves that the exception is the one thrown by the fake and reached the caller
        // unchanged, not some earlier failure.
        EXPECT_EQ(e.message(), QStringLiteral("库存截断失败"));
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(tdb.db->transactionDepth(), 0);
}

TEST_F(ClearFixture, WithoutTheSaleAndStockModulesNothingIsCleared)
{
    const QString before = snapshot();
    // Both modules are left out, so CutData has to refuse with the same text that MissingPartsText
    // gives.
    TDataClearing clearing(*tdb.db, lock);
    try {
        clearing.CutData(cut);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), clearing.MissingPartsText());
        EXPECT_TRUE(e.message().contains(QStringLiteral("功能尚未提供")));
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ClearFixture, ClearingHoldsTheDatabaseLockAgainstOtherThreads)
{
    std::atomic<bool> otherGotLock{false};
    std::thread other;
    stock.calls.clear();
    // Lets the test step in at the moment the stock bills are about to be deleted, while the cut
    // is still under way.
    struct Probe : FakeStock
    {
        std::function<void()> onClear;
        void ClearBillsBefore(DbConnection &db, const QDateTime &cut) override
        {
            onClear();
            FakeStock::ClearBillsBefore(db, cut);
        }
    } probe;
    // Written by the other thread and read by this one, hence atomic.
    std::atomic<pid_t> otherId{0};
    // Runs inside CutData on the cutting thread. It starts a second thread that asks for the same
    // lock, then waits up to 15 seconds until that thread has the lock or is asleep. Asleep
    // without the lock is the result wanted.
    probe.onClear = [&] {
        other = std::thread([&] {
            otherId = test::currentThreadId();
            DbLockGuard g(lock, QStringLiteral("other"));
            otherGotLock = true;
        });
        // The other thread either gets the lock or falls asleep waiting for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return otherGotLock || test::threadSleeps(otherId); }, 15000));
        EXPECT_FALSE(otherGotLock.load());
        EXPECT_TRUE(test::threadSleeps(otherId));
    };
    TDataClearing clearing(*tdb.db, lock, &sale, &probe);
    clearing.CutData(cut);
    // Joined only after CutData has returned: the other thread cannot finish until the lock is
    // free, so joining inside onClear would hang. Its success then shows that the lock was
    // released.
    other.join();
    EXPECT_TRUE(otherGotLock.load());
}

TEST(ClearDataPath, ProposedBackupName)
{
    const QDateTime t(QDate(2024, 2, 9), QTime(8, 7, 6));
    // The time is kept to the minute, so 08:07:06 becomes 0807. The last argument picks the
    // extension, and the folder gives the same path with or without its closing slash.
    EXPECT_EQ(TDataClearing::ProposedBackupPath(QStringLiteral("/h/DataBack/"), t, true),
              QStringLiteral("/h/DataBack/Cut_20240209_0807.mdbbkz"));
    EXPECT_EQ(TDataClearing::ProposedBackupPath(QStringLiteral("/h/DataBack"), t, false),
              QStringLiteral("/h/DataBack/Cut_20240209_0807.mdbbak"));
}

TEST_F(ClearFixture, MissingPartsAreNamedBeforeAnythingIsDone)
{
    struct Case
    {
        const char *name;
        ISaleClearing *sale;
        IStockClearing *stock;
        QString text;
    };
    const QString tail = QStringLiteral("的截断功能尚未提供，不能截断数据，数据没有任何改变。");
    // The text is empty only when both modules are there. When both are missing, the two names are
    // joined with 和 in front of the one shared tail.
    const Case cases[] = {
        {"BothThere", &sale, &stock, QString()},
        {"SaleMissing", nullptr, &stock, QStringLiteral("前台收银数据") + tail},
        {"StockMissing", &sale, nullptr, QStringLiteral("进 销 存数据") + tail},
        {"BothMissing", nullptr, nullptr, QStringLiteral("前台收银数据和进 销 存数据") + tail},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDataClearing(*tdb.db, lock, c.sale, c.stock).MissingPartsText(), c.text) << c.name;
}
