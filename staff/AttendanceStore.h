#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

namespace quellix {

class DbConnection;
class Tdm_DAO;
class IRunContext;

// The shift classes with their work days, the employees' default classes and
// the month roster: what the class settings and the roster screens change,
// one row at a time. Each change is written at once; the screens keep no
// unsaved state of their own.
class AttendanceStore
{
public:
    struct ShiftClass
    {
        int id = 0; // 0: not stored yet
        QString code;
        QString name;
        QString start; // "HH:mm"
        QString end;
        bool isDefault = false;
        bool restSaturday = true;
        bool restSunday = true;
        // When the class was made; null for classes older than the record.
        QDateTime since;
    };

    struct Employee
    {
        int id = 0;
        QString code;
        QString name;
        int jobId = 0;
        // When the employee began to work for the shop: the later of the
        // joining date (its midnight) and the moment he was entered; null
        // when neither is known.
        QDateTime since;
    };

    using DayKey = QPair<int, QDate>; // class (or roster column) and date

    // The clock stamps the day a class is made; without one nothing is stamped.
    AttendanceStore(DbConnection &db, Tdm_DAO &dao, IRunContext *clock = nullptr);

    // ---- classes ---------------------------------------------------------
    // Every class, by code.
    QList<ShiftClass> Classes();
    // A new class with the next code, resting at weekends.
    ShiftClass NewClass();
    // Refuses a class that cannot be stored, with the first fault found;
    // rewrites the times as "HH:mm".
    static void CheckClass(ShiftClass &shiftClass);
    // Checks and stores; a new class receives its id.
    void SaveClass(ShiftClass &shiftClass);
    // The class's work days, roster rows and punches stay (and are ignored).
    void DeleteClass(int classId);
    // Makes the class the only default class of the shop.
    void SetDefaultClass(int classId);

    // ---- work days -------------------------------------------------------
    // Work-day rows of live classes in [from, to).
    QHash<DayKey, bool> WorkDays(const QDate &from, const QDate &to);
    // Whether the class works that day by its weekend flags alone.
    static bool WeekRuleWorks(const ShiftClass &shiftClass, const QDate &date);
    // The class's work status: its row for the date, else the weekend rule.
    static bool ClassWorks(const ShiftClass &shiftClass, const QDate &date, const QHash<DayKey, bool> &workDays);
    // Flips the class's status that day (a row is added against the weekend
    // rule when there is none); answers the new status.
    bool ToggleWorkDay(const ShiftClass &shiftClass, const QDate &date);
    // Back to the weekend rule; false when there was no row.
    bool ClearWorkDay(int classId, const QDate &date);

    // ---- employees, default classes and roster ---------------------------
    // Employees not deleted, by code; job 0 for all.
    QList<Employee> Employees(int jobId = 0);
    // Each employee's own default classes (live classes only).
    QHash<int, QList<int>> DefaultClasses();
    // Adds the employee's default class or takes it away; answers whether
    // he has it afterwards.
    bool ToggleDefaultClass(int employeeId, int classId);
    bool ClearDefaultClass(int employeeId, int classId);
    // Roster rows of [from, to) by employee: (class, date) -> works.
    QHash<int, QHash<DayKey, bool>> Roster(const QDate &from, const QDate &to);
    // Flips the employee's roster row (a new row works); answers the new state.
    bool ToggleRoster(int employeeId, int classId, const QDate &date);
    bool ClearRoster(int employeeId, int classId, const QDate &date);

    DbConnection &Db() const { return m_db; }
    Tdm_DAO &Dao() const { return m_dao; }

private:
    DbConnection &m_db;
    Tdm_DAO &m_dao;
    IRunContext *m_clock;
};

} // namespace quellix
