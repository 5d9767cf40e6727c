/*
 * Keeps the wage months as rows of AccountMonth and moves one "current" mark along them. Callers
 * normally come in through PrepareCurrent, which creates or marks periods when the mark is missing
 * and then reads the marked row back. Posting closes that row and hands the mark to the next
 * higher intID, so the order of intID is the order of succession. The settings functions work on a
 * list in memory that SaveRows writes back.
 */
#include "WagePeriods.h"

#include "core/sys/DbConnection.h"
#include "core/sys/ProfileSetting.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"

#include <QSqlQuery>

#include <algorithm>

namespace quellix {

namespace {

constexpr ProfileSetting WagePeriodStartDay{103, "Employee", "每月中的?号作为工资结算的开始日期", ProfileCoding::Int, "1"};

// Begin dates are stored as text in this form; its ten characters are why read() cuts the column
// to ten.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

WagePeriods::WagePeriods(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, std::function<QDateTime()> now)
    : m_db(db), m_profile(profile), m_now(std::move(now))
{
}

int WagePeriods::GetWagePeriodStartDay() const { return ProfileSettings::ReadInt(m_profile, WagePeriodStartDay); }

void WagePeriods::SetWagePeriodStartDay(int day) { ProfileSettings::WriteInt(m_profile, WagePeriodStartDay, day); }

// A day past the month's end becomes its last day: 31 in February 2024 gives the 29th, and 0 gives
// the 1st. Year and month must form a real date, since an invalid one has 0 days and std::clamp
// needs a range that is not reversed.
QDate WagePeriods::DayInMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, std::clamp(day, 1, first.daysInMonth()));
}

// The query must already stand on a row. A null flag converts to 0 and so counts as not set.
WagePeriod WagePeriods::read(const QSqlQuery &q)
{
    WagePeriod p;
    p.id = q.value(QStringLiteral("intID")).toInt();
    p.year = q.value(QStringLiteral("intAccountYear")).toInt();
    p.period = q.value(QStringLiteral("intAccountPeriod")).toInt();
    p.begin = QDate::fromString(q.value(QStringLiteral("dtmBeginDate")).toString().left(10), kDateFormat);
    p.posted = q.value(QStringLiteral("intIsPost")).toInt() != 0;
    p.current = q.value(QStringLiteral("intIsThis")).toInt() != 0;
    return p;
}

// Two marks count as none here, so PrepareCurrent then goes through EnsureCurrentPeriod.
bool WagePeriods::HasCurrentPeriod()
{
    return m_db.scalar(QStringLiteral("select count(*) from AccountMonth where intIsThis=1")).toInt() == 1;
}

// (2024, 9) inserts periods 10 to 12 of 2024, (2024, 12) inserts 1 to 12 of 2025. Rows that
// already exist are not looked for, and the new ones carry no mark, so the caller must set it.
void WagePeriods::CreatePeriodsOfYear(int year, int period)
{
    const int day = std::max(GetWagePeriodStartDay(), 1);
    const int y = period == 12 ? year + 1 : year;
    const int from = period == 12 ? 1 : period + 1;
    DbTransaction t(m_db);
    for (int n = from; n <= 12; ++n)
        m_db.exec(QStringLiteral("insert into AccountMonth (intAccountYear, intAccountPeriod, dtmBeginDate, intIsPost, "
                                 "intIsThis) values (?, ?, ?, 0, 0)"),
                  {y, n, DayInMonth(y, n, day).toString(kDateFormat)});
    t.commit();
}

// Clearing and setting share one transaction, so a failure between them cannot leave the table
// without its mark. The id must exist, or the marks are cleared and none is set.
void WagePeriods::markCurrent(int id)
{
    DbTransaction t(m_db);
    m_db.exec(QStringLiteral("update AccountMonth set intIsThis=0"));
    m_db.exec(QStringLiteral("update AccountMonth set intIsThis=1 where intID=?"), {id});
    t.commit();
}

// The result is true on each path; whether a current period now exists is learned from Current(),
// as PrepareCurrent does.
bool WagePeriods::EnsureCurrentPeriod(const std::function<bool(int &year, int &month)> &askStartMonth)
{
    QSqlQuery last = m_db.query(QStringLiteral("select * from AccountMonth order by intID desc limit 1"));
    if (last.next()) {
        const WagePeriod p = read(last);
        // The highest intID being posted means the year ran out: after 2024/12 the twelve periods
        // of 2025 are added and 2025/1 gets the mark.
        if (p.posted) {
            CreatePeriodsOfYear(p.year, p.period);
            const QVariant next =
                m_db.scalar(QStringLiteral("select intID from AccountMonth where intID>? order by intID limit 1"), {p.id});
            if (next.isValid())
                markCurrent(next.toInt());
            return true;
        }
    } else {
        CreatePeriodsOfYear(m_now().date().year(), 0);
    }
    int year = 0, month = 0;
    // A month without a row leaves the marks as they are, and PrepareCurrent may then return
    // nothing.
    if (askStartMonth && askStartMonth(year, month))
        if (const auto chosen = Find(year, month))
            markCurrent(chosen->id);
    return true;
}

std::optional<WagePeriod> WagePeriods::PrepareCurrent(const std::function<bool(int &, int &)> &askStartMonth)
{
    if (!HasCurrentPeriod())
        EnsureCurrentPeriod(askStartMonth);
    return Current();
}

// Should several rows be marked, the lowest intID wins.
std::optional<WagePeriod> WagePeriods::Current()
{
    QSqlQuery q = m_db.query(QStringLiteral("select * from AccountMonth where intIsThis=1 order by intID limit 1"));
    if (!q.next())
        return std::nullopt;
    return read(q);
}

std::optional<WagePeriod> WagePeriods::Find(int year, int period)
{
    QSqlQuery q = m_db.query(QStringLiteral("select * from AccountMonth where intAccountYear=? and intAccountPeriod=? "
                                            "order by intID limit 1"),
                             {year, period});
    if (!q.next())
        return std::nullopt;
    return read(q);
}

// The end comes from the next period's stored begin: begins of 2024-05-26 and 2024-06-26 end the
// first at 2024-06-25 23:59:59. Moving a begin date therefore also moves the end of the period
// before it.
void WagePeriods::Bounds(const WagePeriod &period, QDateTime &begin, QDateTime &end)
{
    begin = QDateTime(period.begin, QTime(0, 0));
    // Period numbers restart each year, so after 12 the search goes to later years; other periods
    // look within their own year.
    QSqlQuery next = period.period == 12
        ? m_db.query(QStringLiteral("select * from AccountMonth where intAccountYear>? "
                                    "order by intAccountYear, intAccountPeriod limit 1"),
                     {period.year})
        : m_db.query(QStringLiteral("select * from AccountMonth where intAccountYear=? and intAccountPeriod>? "
                                    "order by intAccountYear, intAccountPeriod limit 1"),
                     {period.year, period.period});
    const QDate lastDay = next.next() ? read(next).begin.addDays(-1) : period.begin.addMonths(1).addDays(-1);
    end = QDateTime(lastDay, QTime(23, 59, 59));
}

// The marker of "never used" is anything before September 2007, and the
// start month is refused below that same month: the question and the
// refusal agree, and an accepted month never asks again.
bool WagePeriods::IsFirstUse(int year, int period) { return year * 100 + period < 2007 * 100 + 9; }

bool WagePeriods::StartPeriodAllowed(int year, int month)
{
    // The month needs its own check, because 2007 with month 13 gives 200713 and would pass the
    // September 2007 test.
    return month >= 1 && month <= 12 && !IsFirstUse(year, month);
}

// The month must have passed StartPeriodAllowed. A row created here begins on the 1st, whatever
// start day is set.
void WagePeriods::SetStartPeriod(int year, int month)
{
    DbTransaction t(m_db);
    m_db.exec(QStringLiteral("update AccountMonth set intIsThis=0"));
    if (const auto p = Find(year, month))
        m_db.exec(QStringLiteral("update AccountMonth set intIsThis=1 where intID=?"), {p->id});
    else
        m_db.exec(QStringLiteral("insert into AccountMonth (intAccountYear, intAccountPeriod, dtmBeginDate, intIsPost, "
                                 "intIsThis) values (?, ?, ?, 0, 1)"),
                  {year, month, QDate(year, month, 1).toString(kDateFormat)});
    t.commit();
}

// Later years count whatever their period number, so December's settings
// list still shows the next year's periods.
QList<WagePeriod> WagePeriods::SettingsList(int year, int period)
{
    QList<WagePeriod> rows;
    // Year 0 and period 0, passed when nothing is current, list the periods of all years above 0.
    QSqlQuery q = m_db.query(QStringLiteral("select * from AccountMonth where intAccountYear>? or "
                                            "(intAccountYear=? and intAccountPeriod>=?) order by intID"),
                             {year, year, period});
    while (q.next())
        rows << read(q);
    return rows;
}

// Rows are changed in the list only. From 2024/11 beginning on the 26th, the next rows become
// 2024/12 on 12-26 and 2025/1 on 01-26.
void WagePeriods::ResetBeginDatesFrom(QList<WagePeriod> &rows, int index)
{
    if (index < 0 || index >= rows.size() || rows[index].posted)
        return;
    int year = rows[index].year;
    int period = rows[index].period;
    QDate begin = rows[index].begin;
    for (int i = index + 1; i < rows.size(); ++i) {
        if (++period > 12) {
            period = 1;
            ++year;
        }
        // The number and the month advance before the posted test, so a posted row keeps its
        // values but still uses up its place.
        begin = begin.addMonths(1);
        if (rows[i].posted)
            continue;
        rows[i].year = year;
        rows[i].period = period;
        rows[i].begin = begin;
    }
}

// The month is taken from the begin date, not from the period number. Posted rows change in the
// list too, but SaveRows does not write them.
void WagePeriods::ApplyStartDay(QList<WagePeriod> &rows, int day)
{
    for (WagePeriod &p : rows)
        if (p.begin.isValid())
            p.begin = DayInMonth(p.begin.year(), p.begin.month(), day);
}

// The posted test is made in the SQL, so a row posted since the list was read stays untouched; a
// null flag counts as not posted.
void WagePeriods::SaveRows(const QList<WagePeriod> &rows)
{
    DbTransaction t(m_db);
    for (const WagePeriod &p : rows)
        m_db.exec(QStringLiteral("update AccountMonth set intAccountYear=?, intAccountPeriod=?, dtmBeginDate=? "
                                 "where intID=? and ifnull(intIsPost, 0)=0"),
                  {p.year, p.period, p.begin.toString(kDateFormat), p.id});
    t.commit();
}

// Both refusals come before the transaction, so they change nothing. Closing the period and moving
// the mark are committed together.
WagePeriods::PostResult WagePeriods::PostCurrent()
{
    const auto current = Current();
    if (!current)
        return PostResult::NoCurrent;
    if (!m_db.scalar(QStringLiteral("select 1 from Employee_Wage where intAccountYear=? and intAccountPeriod=? limit 1"),
                     {current->year, current->period})
             .isValid())
        return PostResult::NoWageRows;
    DbTransaction t(m_db);
    m_db.exec(QStringLiteral("update AccountMonth set intIsPost=1, intIsThis=0 where intID=?"), {current->id});
    const QVariant next =
        m_db.scalar(QStringLiteral("select intID from AccountMonth where intID>? order by intID limit 1"), {current->id});
    PostResult result = PostResult::Posted;
    if (next.isValid()) {
        m_db.exec(QStringLiteral("update AccountMonth set intIsThis=1 where intID=?"), {next.toInt()});
    } else {
        CreatePeriodsOfYear(current->year, current->period);
        m_db.exec(QStringLiteral("update AccountMonth set intIsThis=1 where intID=(select intID from AccountMonth "
                                 "where intID>? order by intID limit 1)"),
                  {current->id});
        result = PostResult::PostedAndCreated;
    }
    t.commit();
    return result;
}

} // namespace quellix
