/*
 * Asks SQLite how it would run each frequent look-up and fails when a step reads a whole table or
 * sorts. The tables are filled first, then planOf turns a statement into its plan steps and
 * readsWholeTable judges the wording of each. A second test runs the same checks on a table
 * without indexes, to show that they can fail at all. The last one looks at the result of a
 * look-up instead of its plan.
 */
#include "DaoFixture.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

using namespace quellix;
using namespace quellix::test;

namespace {

// The look-ups the program runs for every swipe, log-in, bill line or pick
// list, word for word as the modules send them. Each must reach its rows
// through an index: a whole-table scan or a sort into a temporary B-tree
// grows with the shop's history.
struct Lookup
{
    // Printed with a failure to tell which entry of the list it concerns.
    const char *what;
    // May hold ? or :name placeholders; planOf fills either kind.
    const char *sql;
};

// A changed query in a module has to be changed here as well, or the test goes on checking a
// statement that no longer runs. Fixed conditions such as bitIsStoped=0 belong in the text, since
// they can decide which index fits. The deletes are listed because they must find their rows too.
const Lookup kLookups[] = {
    {"open bill of a hand tag",
     "select intID from Sale_Bill where (intBackOut=0) and (intIsAccount=0) "
     "and (vhrRotateCardsCode=:vhrCode) order by intID desc limit 1"},
    {"user by name at log-in", "select intID from BasicData_SysUser where bitIsStoped=0 and vhrName=?"},
    {"user by code", "select intID from BasicData_SysUser where vhrCode=?"},
    {"users who may log in, by id", "select intID, vhrName from BasicData_SysUser where bitIsStoped=0 order by intID"},
    {"active users by code",
     "select intID, vhrCode, vhrName from BasicData_SysUser where bitIsStoped=0 order by vhrCode"},
    {"code rule width",
     "select vhrExplanation from BasicData_SystemProfile where vhrCategory='USERSET' and vhrKey=?"},
    {"code rule",
     "select vhrValue, vhrValue1, vhrExplanation from BasicData_SystemProfile where vhrCategory='USERSET' and vhrKey=?"},
    {"hand tag of a card number", "select intID, vhrCode from RotateCards where vhrCardNo=:vhrCardNo limit 1"},
    {"hand tags by code", "select intID, vhrCode from RotateCards order by vhrCode"},
    {"made card by number", "select 1 from Card_MakeCardRecords where vhrCardNo=:vhrCardNo limit 1"},
    {"made card by sign", "delete from Card_MakeCardRecords where vhrCardSign=:vhrCardSign"},
    {"operations of a kind", "delete from Item_OperateDetails where intOperateKindID=:intOperateKindID"},
    {"category defaults of a kind", "delete from ItemCate_DefaultOperate where intOperateKindID=:intOperateKindID"},
    {"item defaults of a kind", "delete from Item_DefaultOperate where intOperateKindID=:intOperateKindID"},
    {"last operation code of a kind",
     "select max(vhrCode) from Item_OperateDetails where intOperateKindID=:intOperateKindID"},
    {"operation kinds by code", "select intID, vhrCode, vhrName from Item_OperateKind order by vhrCode"},
    {"calculation modes by code", "select intID, vhrCode, vhrName from Empl_ItemGainCalcMode order by vhrCode"},
    {"work roles by code",
     "select intID, vhrCode, vhrName from Employee_WorkRole where intDel=0 order by vhrCode"},
    {"active items", "select intID, vhrCode, vhrName from ProductItem where (bitIsStop=0) order by intID"},
    {"active items of a category",
     "select intID, vhrCode, vhrName from ProductItem where (bitIsStop=0) and (intProItemType=:intItemCate) "
     "order by intID"},
    {"item by head-office code",
     "select intID from ProductItem where (vhrGlobalCode=:vhrGlobalCode) and (bitIsStop=0) order by intID limit 1"},
    {"employees by code", "select intID, vhrCode, vhrName from Employee where bitIsDel=0 order by vhrCode"},
    {"employees of a job by code",
     "select intID, vhrCode, vhrName from Employee where bitIsDel=0 and intJobID=:intJobID order by vhrCode"},
    {"card types by code",
     "select intID, vhrCode, vhrName from Member_CardType where intIsStop=0 order by vhrCode"},
    {"card types of a sale kind by code",
     "select intID, vhrCode, vhrName from Member_CardType where intIsStop=0 and intSaleType=:intSaleType "
     "order by vhrCode"},
};

class LookupPlanTest : public DaoTest
{
protected:
    // A few hundred rows in every table looked up, some stopped or
    // deleted, so the plans are those of a shop in use.
    void populate()
    {
        // One transaction holds all 4200 inserts, 14 for each of the 300 rounds, which is much
        // faster than a commit for each row.
        DbTransaction tx(*m_db);
        for (int i = 1; i <= 300; ++i) {
            // Padding to four digits, 7 becoming "0007", makes the text order of the codes equal
            // to their number order.
            const QString code = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            // Every tenth row is stopped, deleted or voided, 30 out of 300.
            const int off = i % 10 == 0 ? 1 : 0;
            // The tags run from A0 to A19 with 15 bills each. Every seventh bill is unsettled, but
            // some of these are voided as well: bill 7 is open on A7, while bill 70 on A10 is
            // unsettled and voided.
            m_db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, vhrRotateCardsCode, intIsAccount, intBackOut) "
                                      "values (?, ?, ?, ?)"),
                       {code, QStringLiteral("A%1").arg(i % 20), i % 7 == 0 ? 0 : 1, off});
            m_db->exec(QStringLiteral("insert into BasicData_SysUser (vhrCode, vhrName, bitIsStoped) values (?, ?, ?)"),
                       {QStringLiteral("U") + code, QStringLiteral("user") + code, off});
            // None of these categories is USERSET. That does no harm, because the plan test reads
            // plans and needs no matching rows.
            m_db->exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue) "
                                      "values (?, ?, ?, '')"),
                       {5000 + i, QStringLiteral("Cat%1").arg(i % 9), QStringLiteral("key") + code});
            m_db->exec(QStringLiteral("insert into RotateCards (vhrCode, vhrCardNo) values (?, ?)"), {code, QStringLiteral("9") + code});
            m_db->exec(QStringLiteral("insert into Card_MakeCardRecords (vhrCardNo, vhrCardSign) values (?, ?)"),
                       {code, QStringLiteral("S") + code});
            m_db->exec(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values (?, ?)"), {code, code});
            // Thirty kinds with ten operations each, so a kind picks out a small part of the
            // table.
            m_db->exec(QStringLiteral("insert into Item_OperateDetails (intOperateKindID, vhrCode) values (?, ?)"), {i % 30, code});
            m_db->exec(QStringLiteral("insert into ItemCate_DefaultOperate (intCateID, intOperateKindID) values (?, ?)"), {i, i % 30});
            m_db->exec(QStringLiteral("insert into Item_DefaultOperate (intItemID, intOperateKindID) values (?, ?)"), {i, i % 30});
            m_db->exec(QStringLiteral("insert into Empl_ItemGainCalcMode (vhrCode, vhrName) values (?, ?)"), {code, code});
            m_db->exec(QStringLiteral("insert into Employee_WorkRole (vhrCode, vhrName, intDel) values (?, ?, ?)"), {code, code, off});
            // Only every third item gets a head-office code, the others hold null.
            m_db->exec(QStringLiteral("insert into ProductItem (intDataType, vhrCode, vhrName, intProItemType, bitIsStop, "
                                      "vhrGlobalCode) values (?, ?, ?, ?, ?, ?)"),
                       {i % 2, code, code, i % 12, off, i % 3 == 0 ? QVariant(QStringLiteral("G") + code) : QVariant()});
            m_db->exec(QStringLiteral("insert into Employee (vhrCode, vhrName, intJobID, bitIsDel) values (?, ?, ?, ?)"),
                       {code, code, i % 8, off});
            m_db->exec(QStringLiteral("insert into Member_CardType (intID, vhrCode, vhrName, intSaleType, intIsStop) "
                                      "values (?, ?, ?, ?, ?)"),
                       {i, code, code, i % 3, off});
        }
        tx.commit();
    }

    // The plan's lines, one per step.
    QStringList planOf(const QString &sql)
    {
        // Matches both placeholder styles, because each one needs a value bound. A colon followed
        // by a word inside a quoted text would be counted too, so the look-ups must not contain
        // one.
        static const QRegularExpression placeholder(QStringLiteral("\\?|:\\w+"));
        QVariantList values;
        // The value 1 is only a filler: the plan is made without running the statement.
        for (auto it = placeholder.globalMatch(sql); it.hasNext(); it.next())
            values << 1;
        // The prefix makes SQLite describe the statement instead of executing it, so even the
        // deletes leave the rows in place.
        QSqlQuery q = m_db->query(QStringLiteral("explain query plan ") + sql, values);
        QStringList steps;
        // Column 3 holds the readable text of a step; the columns before it only number and link
        // the steps.
        while (q.next())
            steps << q.value(3).toString();
        return steps;
    }
};

// "SCAN Sale_Bill" or "SEARCH Sale_Bill" with no index named reads every row.
bool readsWholeTable(const QString &step)
{
    // The pattern must match the whole step, so any text after the table name and its alias clears
    // it. "SEARCH RotateCards USING INDEX ..." passes, and so does a SCAN that walks an index,
    // which is how the full lists get their order without a sort.
    static const QRegularExpression bare(QStringLiteral("^(SCAN|SEARCH) \\w+( AS \\w+)?$"));
    // "SCAN CONSTANT" has the same shape but reads no table.
    return bare.match(step).hasMatch() && !step.startsWith(QLatin1String("SCAN CONSTANT"));
}

} // namespace

TEST_F(LookupPlanTest, EveryHotLookupUsesAnIndexAndNeedsNoSort)
{
    populate();
    for (const Lookup &lookup : kLookups) {
        const QStringList steps = planOf(QString::fromUtf8(lookup.sql));
        // With no steps the loop below would check nothing and the look-up would pass, so an empty
        // plan has to fail here.
        ASSERT_FALSE(steps.isEmpty()) << lookup.what;
        for (const QString &step : steps) {
            EXPECT_FALSE(readsWholeTable(step)) << lookup.what << ": " << step.toStdString();
            // SQLite names a temporary B-tree in the plan when no index delivers the rows in the
            // order asked for.
            EXPECT_FALSE(step.contains(QLatin1String("TEMP B-TREE"))) << lookup.what << ": " << step.toStdString();
        }
    }
}

TEST_F(LookupPlanTest, TheCheckCatchesAScanAndASort)
{
    // The check itself: a table without indexes gives both faults.
    m_db->exec(QStringLiteral("create table PlanProbe (intID integer primary key, vhrCode text, intFlag integer)"));
    const QStringList steps = planOf(QStringLiteral("select intID from PlanProbe where intFlag=? order by vhrCode"));
    // Both checks depend on how SQLite words its plans. If that wording changed, they would match
    // nothing and the test above would pass for every query; this test would then fail and show
    // it.
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), readsWholeTable)) << steps.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(),
                            [](const QString &s) { return s.contains(QLatin1String("TEMP B-TREE")); }));
}

TEST_F(LookupPlanTest, OpenBillOfAHandTagStillSkipsSettledAndVoidedBills)
{
    populate();
    // Tag A20 is not among the bills above; its own bills differ in case.
    m_db->exec(QStringLiteral("insert into Sale_Bill (vhrRotateCardsCode, intIsAccount, intBackOut) values "
                              "('a20', 0, 0), ('A20', 1, 0), ('A20', 0, 1)"));
    // The open bill was inserted first and so has the lowest key of the three. The look-up prefers
    // the highest key, so without its conditions it would return the voided bill, the last one
    // inserted.
    const int open = int(m_db->scalar(QStringLiteral("select min(intID) from Sale_Bill where vhrRotateCardsCode='a20'")).toInt());
    // The tag is asked for in upper case while the open bill holds it in lower case, so the match
    // must ignore case as well.
    EXPECT_EQ(m_dao->FindOpenBillByRotateCard(QStringLiteral("A20")), open);
}
