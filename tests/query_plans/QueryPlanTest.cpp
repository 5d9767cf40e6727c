// A shop keeps years of bills, lines, pay records, stock bills, card records
// and queue rows. A statement that reads one of those tables from end to end
// costs nothing on a test database and seconds on a busy salon's; SQLite's
// own plan tells which ones do, so every statement of the modules that write
// that history is planned here against the real schema.

#include "SqlLiterals.h"

#include "core/sys/DbConnection.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "sale/SaleBillList.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <iostream>

namespace quellix::test {
namespace {

// Folders whose statements read and write the history tables.
const QStringList kFolders = {
    QStringLiteral("sale"),        QStringLiteral("payment"),     QStringLiteral("cards"),
    QStringLiteral("chain_accounts"), QStringLiteral("members"),  QStringLiteral("stock"),
    QStringLiteral("commission"),  QStringLiteral("staff"),       QStringLiteral("upload"),
    QStringLiteral("data_access"), QStringLiteral("messaging"),   QStringLiteral("reports"),
    QStringLiteral("shell"),
};

// Tables that grow with the shop's history; everything else (items,
// employees, settings, card types) stays the size of the shop.
const QSet<QString> &growingTables()
{
    static const QSet<QString> tables = [] {
        QSet<QString> t;
        const char *names[] = {
            // sale bills, their lines, line employees, dispatches and trades
            "Sale_Bill", "Sale_BillEntry", "Sale_EntryEmployee", "Sale_PackageInnerItems",
            "Employee_ItemArrange", "Employee_ItemArrangeDetails", "Alipay_TradeDetails", "Alipay_CouponDetails",
            "sys_BillRevokeHistory", "SettleJournal",
            // pay records and pay-item details
            "Sale_BillPayDetails", "Sale_ItemPayDetails", "Sale_PayItemTimeDetails",
            // stock bills and their links
            "Material_Bill", "Material_BillEntry", "Material_ProductOutEntry",
            "Material_TakeStock_Bill", "Material_TakeStock_BillEntry",
            // members, cards and card records
            "Member_Info", "Member_CardInfo", "Member_Account", "Card_OperateRecords", "Member_AccountDetail",
            "Member_AccountPayMoneyDetails", "Card_AccountOperateResultDetails", "Member_CardOperateGainDetails",
            "Card_WithdrawalRecords", "Card_ServiceChargeRecord", "Card_ServiceChargeFailRecord",
            "Card_AccountRepairRecords", "Card_MakeCardRecords", "SaveMoneyBill", "SaveMoneyBill_Backout",
            "SaveMoneySettleJournal", "Member_CreditAccountBackMoneyRecords",
            // the card-account mirror
            "su_member_Info", "su_member_CardInfo", "su_member_Account", "su_Card_AccountSet",
            // attendance
            "CheckWorkLog", "Attendance_EmployeeRecords", "Attendance_EmployeeClassDay",
            // upload and message queues, key maps and logs
            "sys_UploadRecordsQueue", "UpLoadData", "TableUpdateRecords", "Sys_GlobalKeyCorrRecords",
            "su_LocalReduCallRecords", "SMS_SendQueue", "Img_UploadQueue",
        };
        for (const char *name : names)
            t.insert(QString::fromLatin1(name).toLower());
        return t;
    }();
    return tables;
}

// The scans that are meant, by statement, with the reason. A statement that
// stops at its first row reads one row whatever the table's size.
const QHash<QString, QString> &intendedScans()
{
    static const QString firstRow = QStringLiteral("stops at the first row: only asks whether the table holds any");
    static const QString newest = QStringLiteral("newest row only: walks the key back and stops at the first");
    static const QString rebuild = QStringLiteral("the stock rebuild, a repair run by hand over the whole stock history");
    static const QString uploadedKept = QStringLiteral(
        "uploaded rows are cut back to the newest few thousand (UpLoadData::PurgeUploaded), so this does not grow");
    static const QString addCodeWalk = QStringLiteral(
        "walks the index of the bills that have an additional number from the newest and stops at the first");
    static const QString initialise =
        QStringLiteral("initialising the database, by hand from the settings, clears these rows of every bill");
    static const QHash<QString, QString> scans = {
        {QStringLiteral("select vhrAddCode from Sale_Bill where vhrAddCode is not null order by intID desc limit 1"), addCodeWalk},
        {QStringLiteral("select vhrAddCode from Sale_Bill where vhrAddCode<>'' order by intID desc limit 1"), addCodeWalk},
        {QStringLiteral("select intID from Sale_Bill where ifnull(intIsAccount,0)=0 and ifnull(intBackOut,0)=0 and intID not "
                        "in (select intDataID from UpLoadData where vhrDataName='Sale_Bill') order by intID"),
         QStringLiteral("the open bills numbered again once, when the shop takes up the bill-number rule")},
        {QStringLiteral("update Sale_Bill set vhrBillCode=null where ifnull(intIsAccount,0)=0 and ifnull(intBackOut,0)=0 and "
                        "intID not in (select intDataID from UpLoadData where vhrDataName='Sale_Bill')"),
         QStringLiteral("the open bills numbered again once, when the shop takes up the bill-number rule")},
        {QStringLiteral("select intID from Sale_Bill"),
         QStringLiteral("the bill find window's base statement; the conditions picked in the window are added to it")},
        {QStringLiteral("select count(*) as intCount from su_member_Info m"),
         QStringLiteral("the mirror's member look-up with no condition given counts every member, as asked")},
        {QStringLiteral("delete from Sale_BillPayDetails where intType=1"), initialise},
        {QStringLiteral("delete from Sale_BillPayDetails where intType = 2 or intType = 3"), initialise},
        {QStringLiteral("delete from Sale_BillPayDetails where (intType = 2) or (intType = 3)"), initialise},
        {QStringLiteral("select exists(select 1 from Sale_Bill)"), firstRow},
        {QStringLiteral("select exists(select 1 from Material_Bill)"), firstRow},
        {QStringLiteral("select dtmFillDate from Sale_Bill order by intID desc limit 1"), newest},
        {QStringLiteral("select vhrCardNo, vhrCardType, vhrMemberName, dtmBillDate, dtmChargeDate, dtmTime, decMoney "
                        "from Card_ServiceChargeRecord"),
         QStringLiteral("the service-charge report without a period: every record is asked for")},
        {QStringLiteral("select intLocalKey,intGlobalKey from Sys_GlobalKeyCorrRecords"),
         QStringLiteral("the check word the server compares covers every key pair; sent once after a quiet spell")},
        {QStringLiteral("select intID,intTableID,intLocalKey,uGUID from Sys_GlobalKeyCorrRecords order by intID"),
         QStringLiteral("the purge of stale key pairs, a repair that checks every pair")},
        {QStringLiteral("select intID, intKind, intBillID, vhrBillCode, uGUID, dtmFillDate, intState from SettleJournal "
                        "order by intID"),
         QStringLiteral("the journal holds only settlements not yet finished; a finished one is deleted")},
        {QStringLiteral("select * from SaveMoneySettleJournal order by intID"),
         QStringLiteral("the journal holds only deposits not yet finished; a finished one is deleted")},
        {QStringLiteral("select intID,vhrImage,vhrPath,ifnull(intFailCount,0) from Img_UploadQueue where vhrImage is not "
                        "null order by ifnull(intFailCount,0),intID limit 1"),
         QStringLiteral("the queue holds only pictures not yet sent; a sent one is deleted")},
        {QStringLiteral("select count(*) from UpLoadData where (bitIsUpLoad<>0)"), uploadedKept},
        {QStringLiteral("select count(*) from UpLoadData where bitIsUpLoad<>0"), uploadedKept},
        {QStringLiteral("select min(intID) from (select intID from UpLoadData where bitIsUpLoad<>0 order by intID desc limit ?) z"),
         uploadedKept},
        {QStringLiteral("update Material_Bill set intIsAudit=1, intAuditManID=11, vhrAuditMan='管理员' where ifnull(intIsAudit, 0)<>1"),
         rebuild},
        {QStringLiteral("delete from Material_TakeStock_BillEntry where intBillID in (select intID from Material_TakeStock_Bill "
                        "where dtmBillDate<=?)"),
         QStringLiteral("the clearing of old stock counts, run by hand; the counts up to a date go")},
        {QStringLiteral("delete from Material_TakeStock_Bill where dtmBillDate<=?"),
         QStringLiteral("the clearing of old stock counts, run by hand; the counts up to a date go")},
        {QStringLiteral("select intID, vhrBillCode, dtmBillDate, intAccountYear, intAccountPeriod, vhrInventorycheckerName, "
                        "vhrOperatorName, vhrCreateMan, dtmCreateDT, vhrEditMan, dtmEditDT, dtmAuditTime, vhrAuditMan, "
                        "dtmBackOutTime, vhrBackOutMan, vhrRemark from Material_TakeStock_Bill"),
         QStringLiteral("the stock-taking find window lists the counts, one a stock count made by hand, before its conditions narrow them")},
    };
    return scans;
}

class Plans
{
public:
    explicit Plans(const QString &file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            m_db = nullptr;
    }
    ~Plans() { sqlite3_close(m_db); }
    bool isOpen() const { return m_db != nullptr; }

    void run(const QString &sql)
    {
        sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }

    // The plan's lines; false and the reason when the statement does not
    // prepare. Parameters stay unbound: the plan does not depend on them.
    bool plan(const QString &sql, QStringList &lines, QString &error)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = (QStringLiteral("explain query plan ") + sql).toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            return false;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            lines.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3))));
        sqlite3_finalize(stmt);
        return true;
    }

    // Whether the schema has a table (or view) of this name.
    bool hasTable(const QString &name)
    {
        if (m_tables.isEmpty()) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(m_db, "select lower(name) from sqlite_master where type in ('table','view')", -1, &stmt,
                               nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                m_tables.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
            sqlite3_finalize(stmt);
        }
        return m_tables.contains(name.toLower());
    }

private:
    sqlite3 *m_db = nullptr;
    QSet<QString> m_tables;
};

// The growing tables a plan reads from end to end. SQLite names a min() or
// max() that has no index to serve it "SEARCH t" without an index, though it
// reads every row; that counts as a scan too.
QStringList scannedGrowingTables(const QStringList &plan)
{
    static const QRegularExpression line(QStringLiteral("^(SCAN|SEARCH) (\\w+)(?: AS \\w+)?(.*)$"));
    QStringList out;
    for (const QString &detail : plan) {
        const auto m = line.match(detail);
        if (!m.hasMatch() || !growingTables().contains(m.captured(2).toLower()))
            continue;
        const bool scan = m.captured(1) == QLatin1String("SCAN") || m.captured(3).trimmed().isEmpty();
        if (scan)
            out.append(detail);
    }
    return out;
}

class QueryPlanTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_literals = gatherSqlLiterals(QStringLiteral(QUELLIX_SOURCE_DIR), kFolders);
        s_database = new TemplateDatabase();
        s_plans = new Plans(s_database->path());
        // Tables a module makes for itself (journals, selections) join the
        // schema the statements are planned against.
        static const QRegularExpression create(QStringLiteral("^\\s*create\\s"), QRegularExpression::CaseInsensitiveOption);
        for (const SqlLiteral &l : std::as_const(s_literals))
            if (!l.builtAtRunTime && create.match(l.text).hasMatch())
                s_plans->run(l.text);
    }
    static void TearDownTestSuite()
    {
        delete s_plans;
        delete s_database;
        s_plans = nullptr;
        s_database = nullptr;
    }

    // The scans of growing tables in `sql` not listed as meant; the
    // statement is remembered as checked.
    QStringList unintendedScans(const QString &sql, const QString &where)
    {
        QStringList plan;
        QString error;
        const QString text = normalisedSql(sql);
        if (!s_plans->plan(text, plan, error)) {
            m_unplanned.append(where + QStringLiteral(": ") + error + QStringLiteral(" | ") + text.left(100));
            return {};
        }
        ++m_checked;
        const QStringList scans = scannedGrowingTables(plan);
        if (scans.isEmpty())
            return {};
        if (intendedScans().contains(text)) {
            m_intendedSeen.insert(text);
            return {};
        }
        return {where + QStringLiteral(": ") + scans.join(QStringLiteral("; ")) + QStringLiteral("\n    ") + text};
    }

    static inline QList<SqlLiteral> s_literals;
    static inline TemplateDatabase *s_database = nullptr;
    static inline Plans *s_plans = nullptr;
    int m_checked = 0;
    QStringList m_unplanned;
    QSet<QString> m_intendedSeen;
};

TEST_F(QueryPlanTest, NoStatementScansAGrowingTable)
{
    ASSERT_TRUE(s_database->failure().isEmpty()) << s_database->failure().toStdString();
    ASSERT_TRUE(s_plans->isOpen());
    static const QRegularExpression skip(QStringLiteral("^\\s*(create|insert\\s+into\\s+\\S+\\s*\\([^)]*\\)\\s*values)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList failures;
    int builtAtRunTime = 0, builtPlanned = 0;
    QStringList pieces, notCompleted;
    for (const SqlLiteral &l : std::as_const(s_literals)) {
        const QString where = l.file + QLatin1Char(':') + QString::number(l.line);
        if (skip.match(l.text).hasMatch())
            continue;
        if (!l.builtAtRunTime) {
            failures += unintendedScans(l.text, where);
            continue;
        }
        // Built at run time: planned as built, with representative values
        // in its holes. The cashier's bill list is planned below through
        // its own builder, filter by filter.
        if (l.file.endsWith(QLatin1String("sale/SaleBillList.cpp")))
            continue;
        if (l.pieces.isEmpty()) {
            pieces.append(where);
            continue;
        }
        ++builtAtRunTime;
        const QString built = completedStatement(
            l,
            [](const QString &sql) {
                QStringList plan;
                QString error;
                return s_plans->plan(normalisedSql(sql), plan, error);
            },
            [](const QString &name) { return s_plans->hasTable(name); });
        if (built.isEmpty()) {
            notCompleted.append(where + QStringLiteral(": ") + normalisedSql(l.text).left(100));
            continue;
        }
        ++builtPlanned;
        failures += unintendedScans(built, where + QStringLiteral(" (as built)"));
    }
    std::cout << "statements planned: " << m_checked << ", of them built at run time: " << builtPlanned << " of "
              << builtAtRunTime << "; pieces of statements begun elsewhere: " << pieces.size()
              << "; not planned (tables of modules not built yet): " << m_unplanned.size() << '\n';
    for (const QString &u : std::as_const(m_unplanned))
        std::cout << "  not planned: " << u.toStdString() << '\n';
    for (const QString &u : std::as_const(notCompleted))
        std::cout << "  built at run time, no completion prepares: " << u.toStdString() << '\n';
    // The scanner must keep finding the statements: a change of style that
    // hid them from it would otherwise pass silently.
    EXPECT_GT(m_checked, 900);
    // Nearly every statement built at run time is planned as built; those
    // left are printed above (a table or statement handed in by a caller).
    EXPECT_GE(builtPlanned * 100, builtAtRunTime * 85) << builtPlanned << " of " << builtAtRunTime;
    EXPECT_TRUE(failures.isEmpty()) << "scans of growing tables:\n" << failures.join(QLatin1Char('\n')).toStdString();
    // A listed scan whose statement is gone or now uses an index leaves the list.
    for (auto it = intendedScans().cbegin(); it != intendedScans().cend(); ++it)
        EXPECT_TRUE(m_intendedSeen.contains(it.key())) << "listed scan no longer found: " << it.key().toStdString();
}

// The cashier's bill list puts its statement together from the filter; each
// kind of filter is planned as it is built.
TEST_F(QueryPlanTest, CashierBillListUsesAnIndexForEveryFilter)
{
    QList<SaleBillList::Filter> filters;
    SaleBillList::Filter today;
    today.kind = SaleBillList::Filter::DateState;
    today.from = today.to = QDate(2026, 12, 15);
    today.byState = true;
    today.state = SaleBillList::Open;
    filters << today;
    SaleBillList::Filter settled = today;
    settled.state = SaleBillList::Settled;
    filters << settled;
    SaleBillList::Filter voided = today;
    voided.voided = true;
    filters << voided;
    SaleBillList::Filter tag;
    tag.kind = SaleBillList::Filter::RotateCard;
    tag.text = QStringLiteral("A01");
    filters << tag;
    QStringList failures;
    for (const SaleBillList::Filter &f : std::as_const(filters)) {
        QVariantList values;
        const QString where = SaleBillList::WhereOf(f, values);
        failures += unintendedScans(QStringLiteral("select count(1) from Sale_Bill") + where, QStringLiteral("bill count"));
        failures += unintendedScans(QStringLiteral("select intID from Sale_Bill") + where
                                        + QStringLiteral(" order by vhrAddCode, vhrBillCode"),
                                    QStringLiteral("bill list"));
    }
    EXPECT_TRUE(m_unplanned.isEmpty()) << m_unplanned.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// The check itself on the real schema: a look-up by a column without an
// index, a count of everything and a greatest value without an index are
// caught; the same through an index is not.
TEST_F(QueryPlanTest, CatchesAScanOfTheRealSchemaAndPassesAnIndexedLookUp)
{
    struct Case
    {
        const char *sql;
        bool scans;
    };
    const Case cases[] = {
        {"select intID from Sale_Bill where vhrRemark=?", true},
        {"select count(*) from Sale_BillEntry", true},
        {"select max(vhrBuyerName) from Sale_Bill", true},
        {"select intID from Sale_Bill where vhrBillCode=?", false},
        {"select intID from Sale_EntryEmployee where intSaleBillID=?", false},
        {"select max(vhrBillCode) from Sale_Bill", false},
        {"select count(*) from ProductItem", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!unintendedScans(QString::fromLatin1(c.sql), QStringLiteral("case")).isEmpty(), c.scans) << c.sql;
    EXPECT_TRUE(m_unplanned.isEmpty()) << m_unplanned.join(QLatin1Char('\n')).toStdString();
}

// The mirror's card view is put together from pieces; the swipe's look-up
// by number is planned whole.
TEST_F(QueryPlanTest, MirrorCardLookUpByNumberUsesAnIndex)
{
    const QStringList failures = unintendedScans(Tdm_SvrReduData::CardViewByNumberSql(), QStringLiteral("card by number"));
    EXPECT_TRUE(m_unplanned.isEmpty()) << m_unplanned.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_checked, 1);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST(SqlLiteralsTest, JoinsAdjacentLiteralsAndMarksRunTimePieces)
{
    const QString source = QStringLiteral(
        "// \"select nothing\" in a comment\n"
        "db.query(QStringLiteral(\"select a \" /* between */ \"from t where b=?\"), {1});\n"
        "db.query(QStringLiteral(\"select c from t where \") + where);\n"
        "db.exec(QStringLiteral(\"update %1 set x=?\").arg(table), {2});\n"
        "db.exec(R\"(delete from t where \"q\"=1)\");\n"
        "QString s = QStringLiteral(\"a quote \\\" inside\");\n");
    const QList<SqlLiteral> found = sqlLiteralsOf(source, QStringLiteral("x.cpp"));
    ASSERT_EQ(found.size(), 4);
    EXPECT_EQ(found[0].text, QStringLiteral("select a from t where b=?"));
    EXPECT_EQ(found[0].line, 2);
    EXPECT_FALSE(found[0].builtAtRunTime);
    EXPECT_TRUE(found[1].builtAtRunTime);
    EXPECT_TRUE(found[2].builtAtRunTime);
    EXPECT_EQ(found[3].text, QStringLiteral("delete from t where \"q\"=1"));
    EXPECT_FALSE(found[3].builtAtRunTime);
}

// A statement built at run time is read whole: its pieces in order, a hole
// for every value the code adds, the branches of a ?: as the hole's likely
// values; the first completion that prepares is the one planned.
TEST(SqlLiteralsTest, ReadsAStatementBuiltAtRunTimeAndCompletesItsHoles)
{
    struct Case
    {
        const char *source;
        const char *completed;
    };
    const Case cases[] = {
        {"db.query(QStringLiteral(\"select a from t where b=\") + value + QStringLiteral(\" order by a\"));",
         "select a from t where b=? order by a"},
        {"db.exec(QStringLiteral(\"update t set %1=? where c=?\").arg(column), {1});", "update t set intID=? where c=?"},
        {"db.query(QStringLiteral(\"select a from t where c=1\") + (all ? QStringLiteral(\"\") : "
         "QStringLiteral(\" and b=2\")) + QLatin1Char(' '));",
         "select a from t where c=1 and b=2 "},
        {"db.query(QStringLiteral(\"select a from t where c=1\") + where);", "select a from t where c=1"},
    };
    for (const Case &c : cases) {
        const QList<SqlLiteral> found = sqlLiteralsOf(QString::fromUtf8(c.source), QStringLiteral("x.cpp"));
        ASSERT_EQ(found.size(), 1) << c.source;
        ASSERT_TRUE(found[0].builtAtRunTime) << c.source;
        // A stand-in for SQLite: takes only statements without a hole's
        // code left in them and with their markers filled.
        const QString done = completedStatement(found[0], [](const QString &sql) {
            return !sql.contains(QLatin1Char('%')) && !sql.contains(QLatin1String("where and"))
                && !sql.endsWith(QLatin1String("where ")) && !sql.contains(QLatin1String("b= "))
                && !sql.contains(QLatin1String("b= order")) && !sql.contains(QLatin1String("set  ="))
                && !sql.contains(QLatin1String("set ="));
        });
        EXPECT_EQ(done.toStdString(), std::string(c.completed)) << c.source;
    }
}

TEST(SqlLiteralsTest, CountsMinAndMaxWithoutAnIndexAsScans)
{
    EXPECT_EQ(scannedGrowingTables({QStringLiteral("SEARCH Sale_Bill")}).size(), 1);
    EXPECT_EQ(scannedGrowingTables({QStringLiteral("SCAN Sale_Bill AS b USING COVERING INDEX ix")}).size(), 1);
    EXPECT_TRUE(scannedGrowingTables({QStringLiteral("SEARCH Sale_Bill USING INDEX ix (vhrBillCode=?)")}).isEmpty());
    EXPECT_TRUE(scannedGrowingTables({QStringLiteral("SCAN ProductItem")}).isEmpty());
}

} // namespace
} // namespace quellix::test
