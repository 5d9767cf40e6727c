/*
 * Gives each test its own SQLite file and a Tdm_BackCalc whose surroundings the test controls. The
 * fixture passes itself in as both run context and shop links, so questions are answered from its
 * members and logs, feedback and group refreshes collect there for assertions. Parameters go into
 * m_params before backCalc() is called. Data is written top down, bill() then line() then share()
 * or pay(), because the later helpers need the ids the earlier ones return; cell() then reads the
 * resulting tables.
 */
#pragma once

#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/IRunContext.h"
#include "reports/Tdm_BackCalc.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

// The business day most tests work on.
inline const QDate kDay(2026, 3, 2);

// A fresh copy of the upgraded database per test, the thread's connection
// over it, and a back-calculation with a pinned clock, its log kept and its
// run parameters from a map. Helpers write settled bills as the cashier does.
class BackCalcTest : public TemplateDatabaseTest, public IRunContext, public Tdm_BackCalc::IShopLinks
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.path() + QStringLiteral("/q.db");
        ASSERT_TRUE(copyTemplateTo(m_file));
        // Item 1 has data type 0 and item 2 data type 1; line() relies on these ids to choose the
        // entry type.
        db().exec(QStringLiteral("insert into ProductItem(intID,intDataType,vhrCode,vhrName) values(1,0,'S1','洗剪吹'),(2,1,'P1','洗发水')"));
        db().exec(QStringLiteral("insert into Employee(intID,vhrCode,vhrName,bitIsDel,intStatus) values(1,'01','小王',0,1),"
                                 "(2,'02','小李',0,1)"));
    }
    void TearDown() override
    {
        // The back-calculation goes first because it works on this file; the connection is dropped
        // before m_dir removes the directory.
        m_backCalc.reset();
        DbConnection::dropForCurrentThread(m_file);
    }

    // The run context and the shop's links, kept in the fixture's members.
    QString GetRunParam(const QString &name, const QString &def) override { return m_params.value(name, def); }
    void SetRunParam(const QString &name, const QString &value) override { m_params.insert(name, value); }
    void Log(const QString &text, int) override { m_log << text; }
    QDateTime GetNow() override { return m_now; }
    QList<Tdm_BackCalc::ExtraPayMode> ExtraPayModes() override { return m_extra; }
    void SendFeedback(const QString &verb, const QString &params) override { m_sent << verb + QLatin1Char('|') + params; }
    // Stays silent until m_recordGroups is set, so a test can run one task unrecorded and then
    // assert only on the groups of the next.
    void RefreshBusinessGroup(int group, const QDate &) override
    {
        if (m_recordGroups)
            m_groups << group;
    }

    DbSettings settings() const { return DbSettings{m_file}; }
    DbConnection &db() { return DbConnection::forCurrentThread(settings()); }

    // A second call builds the replacement before the old object is destroyed, so references
    // returned earlier dangle. Rows in Sys_BackCalcQueue stay in the file across calls.
    Tdm_BackCalc &backCalc(const QString &mode = QStringLiteral("2;3;1"), QList<Tdm_BackCalc::ExtraPayMode> extra = {})
    {
        m_params.insert(QStringLiteral("RefreshDayTurnoverMode"), mode);
        m_extra = std::move(extra);
        m_backCalc = std::make_unique<Tdm_BackCalc>(settings(), m_lock, *this, *this);
        Tdm_BackCalc::Waits w;
        // High start waits, set before Start(), leave it to the tests to drive the queue through
        // RunQueueNow() or RunDueTasks().
        w.queueStart = w.uploadStart = 3600000;
        m_backCalc->SetWaits(w);
        m_backCalc->Start();
        return *m_backCalc;
    }

    // A settled bill of the day at 10:00: sex 1 woman, 2 man; buyer type 1/2
    // walk-in, 3 member card.
    int bill(const QDate &day, int sex, int buyerType, int cardId = 0, int backOut = 0)
    {
        const QString at = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
        // Both amounts start at 0 because line() adds to them.
        db().exec(QStringLiteral("insert into Sale_Bill(vhrBillCode,dtmFillDate,intBuyerSex,intBuyerType,intCardID,intIsAccount,"
                                 "dtmAccountTime,intBackOut,decAccountReceivable,decPreferentialMoney) values(?,?,?,?,?,1,?,?,0,0)"),
                  {QStringLiteral("B%1").arg(++m_bills), at, sex, buyerType, cardId, at, backOut});
        return int(db().lastInsertId());
    }
    // Takes the total before and after discount; 100 and 80 add 80 to the bill's receivable and 20
    // to its preferential money.
    int line(int billId, int item, double amount, double total, double discountTotal)
    {
        const int type = item == 2 ? 2 : 1;
        db().exec(QStringLiteral("insert into Sale_BillEntry(intBillID,intItemType,intItemID,decAmount,decTotal,decDiscountTotal) "
                                 "values(?,?,?,?,?,?)"),
                  {billId, type, item, amount, total, discountTotal});
        db().exec(QStringLiteral("update Sale_Bill set decAccountReceivable=ifnull(decAccountReceivable,0)+?, "
                                 "decPreferentialMoney=ifnull(decPreferentialMoney,0)+? where intID=?"),
                  {discountTotal, total - discountTotal, billId});
        // An SQLite update leaves the last insert id alone, so this is still the entry's id;
        // another insert in between would change it.
        return int(db().lastInsertId());
    }
    void share(int billId, int lineId, int employee, bool assigner, double turnover, double gain)
    {
        db().exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,intEmployeeID,bitIsAssigner,"
                                 "decTurnoverMoney,decGainMoney) values(?,?,?,?,?,?)"),
                  {billId, lineId, employee, assigner ? 1 : 0, turnover, gain});
    }
    // Writes only the payment row; the bill's amounts come from line(), and nothing here makes the
    // two agree.
    void pay(int billId, int mode, double money, int type = 1, int cardId = 0, int cardDetail = 0, double addCent = 0)
    {
        db().exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney,intCardID,"
                                 "intCardDetailID,decAddCent) values(?,?,?,?,?,?,?)"),
                  {type, billId, mode, money, cardId, cardDetail, addCent});
    }
    QVariant cell(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values); }

    QTemporaryDir m_dir;
    QString m_file;
    DbLock m_lock;
    // Moves only when a test assigns it, for example 181 seconds on to pass a three-minute queue
    // delay.
    QDateTime m_now{QDate(2026, 3, 2), QTime(18, 0)};
    QMap<QString, QString> m_params;
    QStringList m_log;
    QStringList m_sent;
    QList<Tdm_BackCalc::ExtraPayMode> m_extra;
    bool m_recordGroups = false;
    QList<int> m_groups;
    // Numbers the bill codes.
    int m_bills = 0;
    // Declared last, so it is destroyed before the lock and the other members it uses.
    std::unique_ptr<Tdm_BackCalc> m_backCalc;
};

} // namespace quellix::test
