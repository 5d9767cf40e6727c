#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

class QSqlQuery;

namespace quellix {

class DbConnection;
class TDM_Model_BasicData_SystemProfile;

// One wage period of AccountMonth.
struct WagePeriod
{
    int id = 0;
    int year = 0;
    int period = 0;
    QDate begin;
    bool posted = false;
    bool current = false;
};

// The wage accounting periods: wage months that begin on a day of the
// calendar month the shop chooses, created a year at a time, exactly one
// of them current, posted one after the other. It shows nothing; the
// questions it needs come back to the caller as results.
class WagePeriods
{
public:
    enum class PostResult { Posted, PostedAndCreated, NoCurrent, NoWageRows };

    WagePeriods(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, std::function<QDateTime()> now);
    WagePeriods(const WagePeriods &) = delete;
    WagePeriods &operator=(const WagePeriods &) = delete;

    QDateTime Now() const { return m_now(); }

    // The day of the month periods begin on (1 to 31, default 1).
    int GetWagePeriodStartDay() const;
    void SetWagePeriodStartDay(int day);
    // The day in that month, or its last day when the month is shorter.
    static QDate DayInMonth(int year, int month, int day);

    bool HasCurrentPeriod();
    // The periods after (year, period) to the end of that year; the whole
    // next year after period 12; period 0 gives the twelve of the year.
    void CreatePeriodsOfYear(int year, int period);
    // Makes a current period exist. After a posted last period the next one
    // becomes current; otherwise askStartMonth chooses it (false: left).
    bool EnsureCurrentPeriod(const std::function<bool(int &year, int &month)> &askStartMonth);
    std::optional<WagePeriod> Current();
    // The current period, made to exist first when there is none.
    std::optional<WagePeriod> PrepareCurrent(const std::function<bool(int &year, int &month)> &askStartMonth);
    std::optional<WagePeriod> Find(int year, int period);
    // Begin at 00:00:00; end at 23:59:59 of the day before the next period
    // begins (a month after the begin when there is none).
    void Bounds(const WagePeriod &period, QDateTime &begin, QDateTime &end);

    // The first use of wages: a current period before September 2007 means
    // wages were never used, and a start month must be at least that month.
    static bool IsFirstUse(int year, int period);
    static bool StartPeriodAllowed(int year, int month);
    // Marks that period current, creating it when missing.
    void SetStartPeriod(int year, int month);

    // The settings list: the current period and every later one.
    QList<WagePeriod> SettingsList(int year, int period);
    // From the row at `index` (not posted) on, each row takes the next
    // period number and a begin a month after the previous one.
    static void ResetBeginDatesFrom(QList<WagePeriod> &rows, int index);
    // Every row begins on `day` of its own year and month.
    static void ApplyStartDay(QList<WagePeriod> &rows, int day);
    void SaveRows(const QList<WagePeriod> &rows);

    // Posts the current period and moves the mark to the next one,
    // creating the next periods when there are none. Refused without wage
    // rows of the current period.
    PostResult PostCurrent();

private:
    static WagePeriod read(const QSqlQuery &q);
    void markCurrent(int id);

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    std::function<QDateTime()> m_now;
};

} // namespace quellix
