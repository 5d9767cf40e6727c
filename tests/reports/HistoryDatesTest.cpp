// Card operations and deposit bills keep their business day as a bare date,
// the bills and times their moments, and older rows may hold either. Every
// rebuild that reads one of those columns must put a row on its own day
// whatever form the row was written in: a bare "2026-03-02" sorts before
// "2026-03-02 00:00:00", so a moment bound puts it on the day before.
#include "BackCalcFixture.h"

#include "core/tools/TDateTime.h"

#include <functional>

namespace quellix::test {
namespace {

// The date columns of the history the rebuilds read, each with the type of
// value its writer binds (a business day, or the moment of the operation).
struct HistoryColumn
{
    const char *table;
    const char *column;
    QMetaType::Type writes;
};

const HistoryColumn kHistoryColumns[] = {
    {"Card_OperateRecords", "dtmBillDate", QMetaType::QDate},
    {"Card_OperateRecords", "dtmTime", QMetaType::QDateTime},
    {"SaveMoneyBill", "dtmBillDate", QMetaType::QDate},
    {"Card_WithdrawalRecords", "dtmBillDate", QMetaType::QDate},
    {"Member_CreditAccountBackMoneyRecords", "dtmBillDate", QMetaType::QDateTime},
};

class HistoryDatesTest : public BackCalcTest
{
protected:
    // The text the connection stores for a value the column's writer binds
    // on day d, read back from the column itself.
    QString writtenForm(const HistoryColumn &c, const QDate &d)
    {
        const QVariant value = c.writes == QMetaType::QDate ? QVariant(d) : QVariant(QDateTime(d, QTime(11, 0)));
        db().exec(QStringLiteral("insert into %1(%2) values(?)").arg(QLatin1String(c.table), QLatin1String(c.column)), {value});
        const qint64 id = db().lastInsertId();
        const QString text = db().scalar(QStringLiteral("select %2 from %1 where rowid=?")
                                             .arg(QLatin1String(c.table), QLatin1String(c.column)),
                                         {id})
                                 .toString();
        db().exec(QStringLiteral("delete from %1 where rowid=?").arg(QLatin1String(c.table)), {id});
        return text;
    }

    // Every form a row of day d may hold in the column: the one its writer
    // writes now, a midnight and a moment within the day.
    QStringList formsOf(const HistoryColumn &c, const QDate &d)
    {
        QStringList forms{writtenForm(c, d), d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                          d.toString(QStringLiteral("yyyy-MM-dd 11:00:00"))};
        forms.removeDuplicates();
        return forms;
    }

public:
    int insert(const QString &sql, const QVariantList &values)
    {
        db().exec(sql, values);
        return int(db().lastInsertId());
    }
    int operation(int type, const QVariant &billDate, const QVariant &time, int mapItem = 0, int bill = 0)
    {
        const int id = insert(QStringLiteral("insert into Card_OperateRecords(intType,intCardID,dtmBillDate,dtmTime,intBillID) "
                                             "values(?,7,?,?,?)"),
                              {type, billDate, time, bill});
        insert(QStringLiteral("insert into Member_CardOperateGainDetails(intCORID,intEmployeeID,intMapItemID,bitValid,"
                              "decGainMoney,decTurnoverMoney) values(?,1,?,1,1,1)"),
               {id, mapItem});
        return id;
    }
};

// One statement of the rebuilds: the column it reads, how a row of one unit
// is written with a given text in that column, the rebuild of a range and
// the figure of one day it gives.
struct Reader
{
    const char *name;
    const char *table;
    const char *column;
    std::function<void(HistoryDatesTest &, const QString &form, const QDate &day)> write;
    std::function<void(Tdm_BackCalc &, const QDateTime &, const QDateTime &)> rebuild;
    const char *figure;   // bound to the day table's date text
};

const QString kTimeOfDay = QStringLiteral(" 11:00:00");

QString timeOf(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")) + kTimeOfDay; }

const Reader kReaders[] = {
    {"card history: deposits", "SaveMoneyBill", "dtmBillDate",
     [](HistoryDatesTest &t, const QString &form, const QDate &) {
         t.insert(QStringLiteral("insert into SaveMoneyBill(dtmBillDate,intMemberCardID,decAccountMoney) values(?,7,1)"), {form});
     },
     [](Tdm_BackCalc &b, const QDateTime &s, const QDateTime &e) { b.CalcCardOperateHistory(0, nullptr, s, e); },
     "select sum(decFundMoney) from Card_DayOperateHistory where intCardID=7 and dtmDate=?"},
    {"card history: withdrawals", "Card_WithdrawalRecords", "dtmBillDate",
     [](HistoryDatesTest &t, const QString &form, const QDate &) {
         t.insert(QStringLiteral("insert into Card_WithdrawalRecords(dtmBillDate,intCardID,decMoney) values(?,7,1)"), {form});
     },
     [](Tdm_BackCalc &b, const QDateTime &s, const QDateTime &e) { b.CalcCardOperateHistory(7, nullptr, s, e); },
     "select sum(decWithdrawalMoney) from Card_DayOperateHistory where intCardID=7 and dtmDate=?"},
    {"employee totals: card commissions", "Card_OperateRecords", "dtmBillDate",
     [](HistoryDatesTest &t, const QString &form, const QDate &day) { t.operation(1, form, timeOf(day)); },
     [](Tdm_BackCalc &b, const QDateTime &s, const QDateTime &e) { b.CalcEmployeeTurnoverTotal(nullptr, s, e); },
     "select sum(decCardGainMoney) from Empl_DayTurnoverTotal where intEmployeeID=1 and dtmDate=?"},
    {"employee totals: new cards", "Card_OperateRecords", "dtmBillDate",
     [](HistoryDatesTest &t, const QString &form, const QDate &day) { t.operation(1, form, timeOf(day)); },
     [](Tdm_BackCalc &b, const QDateTime &s, const QDateTime &e) { b.CalcEmployeeTurnoverTotal(nullptr, s, e); },
     "select sum(intCreateCardCount) from Empl_DayTurnoverTotal where intEmployeeID=1 and dtmDate=?"},
    {"employee totals: deposits", "SaveMoneyBill", "dtmBillDate",
     [](HistoryDatesTest &t, const QString &form, const QDate &day) {
         const int bill = t.insert(QStringLiteral("insert into SaveMoneyBill(dtmBillDate,intMemberCardID,decAccountMoney) "
                                                      "values(?,7,1)"),
                                       {form});
         // The operation is dated as its writer dates it; the count follows the deposit's day.
         t.operation(2, day, timeOf(day), 0, bill);
     },
     [](Tdm_BackCalc &b, const QDateTime &s, const QDateTime &e) { b.CalcEmployeeTurnoverTotal(nullptr, s, e); },
     "select sum(intSaveMoneyBillCount) from Empl_DayTurnoverTotal where intEmployeeID=1 and dtmDate=?"},
    {"employee items: card commissions", "Card_OperateRecords", "dtmBillDate",
     [](HistoryDatesTest &t, const QString &form, const QDate &day) { t.operation(1, form, timeOf(day), 1); },
     [](Tdm_BackCalc &b, const QDateTime &s, const QDateTime &e) { b.CalcEmployeeItemTurnover(nullptr, s, e); },
     "select sum(intGCount_M) from Empl_DayItemTurnover where intEmployeeID=1 and intItemID=1 and dtmDate=?"},
    {"employee items: operations dated by their time", "Card_OperateRecords", "dtmTime",
     [](HistoryDatesTest &t, const QString &form, const QDate &) { t.operation(1, QVariant(), form, 1); },
     [](Tdm_BackCalc &b, const QDateTime &s, const QDateTime &e) { b.CalcEmployeeItemTurnover(nullptr, s, e); },
     "select sum(intGCount_M) from Empl_DayItemTurnover where intEmployeeID=1 and intItemID=1 and dtmDate=?"},
    {"daily figures: deposit pay modes", "SaveMoneyBill", "dtmBillDate",
     [](HistoryDatesTest &t, const QString &form, const QDate &) {
         const int bill = t.insert(QStringLiteral("insert into SaveMoneyBill(dtmBillDate,intMemberCardID) values(?,7)"), {form});
         t.insert(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney) values(2,?,22,1)"),
                      {bill});
     },
     [](Tdm_BackCalc &b, const QDateTime &s, const QDateTime &e) { b.GenerateDayBusinessTotal(2, s, e); },
     "select sum(decValue) from Business_Day where intItemID=111 and dtmDate=?"},
    {"daily figures: repayment pay modes", "Member_CreditAccountBackMoneyRecords", "dtmBillDate",
     [](HistoryDatesTest &t, const QString &form, const QDate &) {
         const int bill = t.insert(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords(dtmBillDate) values(?)"), {form});
         t.insert(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney) values(3,?,22,1)"),
                      {bill});
     },
     [](Tdm_BackCalc &b, const QDateTime &s, const QDateTime &e) { b.GenerateDayBusinessTotal(3, s, e); },
     "select sum(decValue) from Business_Day where intItemID=121 and dtmDate=?"},
};

TEST_F(HistoryDatesTest, BusinessDaysAreWrittenAsDatesAndTimesAsMoments)
{
    // What the statements below are held against: the writers' forms.
    for (const HistoryColumn &c : kHistoryColumns) {
        const QString form = writtenForm(c, kDay);
        const QString expected = c.writes == QMetaType::QDate ? QStringLiteral("2026-03-02") : QStringLiteral("2026-03-02 11:00:00");
        EXPECT_EQ(form, expected) << c.table << '.' << c.column;
    }
}

// Rows of the day before, the day and the day after (1, 2 and 4 of them), in
// every form their column may hold, each rebuilt a day at a time and all
// three days at once: each day shows its own rows only.
TEST_F(HistoryDatesTest, EveryRebuildPutsARowOfEitherFormOnItsOwnDay)
{
    Tdm_BackCalc &b = backCalc(QStringLiteral("2;3;1"), {{22, true, true, true, true}});
    int checked = 0;
    for (const HistoryColumn &c : kHistoryColumns) {
        int readers = 0;
        for (const Reader &r : kReaders) {
            if (QLatin1String(r.table) != QLatin1String(c.table) || QLatin1String(r.column) != QLatin1String(c.column))
                continue;
            ++readers;
            for (const QString &form : formsOf(c, kDay)) {
                for (const char *table : {"SaveMoneyBill", "Card_WithdrawalRecords", "Card_OperateRecords",
                                          "Member_CardOperateGainDetails", "Member_CreditAccountBackMoneyRecords",
                                          "Sale_BillPayDetails", "Card_DayOperateHistory", "Empl_DayTurnoverTotal",
                                          "Empl_DayItemTurnover", "Business_Day"})
                    db().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
                const int rowsOf[3] = {1, 2, 4};
                for (int offset = -1; offset <= 1; ++offset) {
                    const QDate d = kDay.addDays(offset);
                    QString text = form;
                    text.replace(0, 10, d.toString(QStringLiteral("yyyy-MM-dd")));
                    for (int n = 0; n < rowsOf[offset + 1]; ++n)
                        r.write(*this, text, d);
                }
                const auto expectDays = [&](const char *how) {
                    for (int offset = -1; offset <= 1; ++offset) {
                        const QString day = kDay.addDays(offset).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
                        EXPECT_EQ(cell(QString::fromLatin1(r.figure), {day}).toDouble(), rowsOf[offset + 1])
                            << r.name << ", rows kept as \"" << form.toStdString() << "\", day " << day.toStdString() << ", "
                            << how;
                    }
                };
                for (int offset = -1; offset <= 1; ++offset) {
                    const QDate d = kDay.addDays(offset);
                    r.rebuild(b, QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(1), QTime(0, 0)));
                }
                expectDays("a day at a time");
                r.rebuild(b, QDateTime(kDay.addDays(-1), QTime(0, 0)), QDateTime(kDay.addDays(2), QTime(0, 0)));
                expectDays("three days at once");
                ++checked;
            }
        }
        EXPECT_GT(readers, 0) << c.table << '.' << c.column << " is read by no statement of this table";
    }
    EXPECT_GE(checked, 20);
}

TEST(DbDateBound, AMidnightBoundIsTheBareDayAnyOtherTheMoment)
{
    const struct
    {
        QDateTime at;
        const char *text;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 16), QTime(0, 0)), "2026-12-16"},
        {QDateTime(QDate(2026, 12, 16), QTime(4, 0)), "2026-12-16 04:00:00"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "2026-12-31 23:59:59"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DbDate::toBoundText(c.at).toStdString(), c.text);
}

} // namespace
} // namespace quellix::test
