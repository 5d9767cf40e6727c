#pragma once

#include "AttendanceStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quellix {

// One month of attendance held in memory: the classes, employees, default
// classes, roster, work days, punches and reviewed natures, from which the
// roster and the month sheet draw every cell and the summary its counts
// without a query per cell. The review of one class day is written here too.
class AttendanceMonth
{
public:
    // A class day of the month: one column of the roster and of the sheet.
    struct ClassDay
    {
        QDate date;
        int classIndex = 0; // into Classes()
        bool works = false; // the class's work status that day
    };

    // What a cell of the month sheet shows.
    struct Outcome
    {
        int nature = 0;      // 1-6 when reviewed by hand, else 0
        int result = -1;     // computed from the punches when no nature: -1 nothing, 0 absent, 1 normal,
                             // 2 late, 3 left early, 4 no off-duty punch
        bool scheduled = false;
        bool deducted = false;
    };

    struct SummaryRow
    {
        int employeeId = 0; // 0 on a subtotal row
        int jobId = 0;
        QString code;
        QString name;
        QString className;
        int counts[6] = {0, 0, 0, 0, 0, 0}; // normal, late, left early, absent, leave, sick leave
        double deduction = 0;
    };

    // One punch row of a class day.
    struct Punch
    {
        bool present = false;
        QDateTime time;
        int result = 0;
        int rangeMinutes = 0;
    };

    // What the review dialog starts from and hands back.
    struct Review
    {
        QString classText; // "name (start~end)"
        QString windowOpen;
        QString windowClose;
        bool automatic = true;
        int beforeMinutes = 0;
        int afterMinutes = 0;
        bool onDuty = false;
        QDateTime onDutyTime;
        bool offDuty = false;
        QDateTime offDutyTime;
        int nature = 0; // 0: none
        double deduction = 0;
        QString note;
    };

    AttendanceMonth(AttendanceStore &store, int beforeMinutes, int afterMinutes);

    // Loads the month ("yyyy-MM"); classFilter 0 for every class.
    void Load(const QString &month, int classFilter = 0);
    // Re-reads the punches and natures after a review.
    void ReloadPunches();

    QDate First() const { return m_first; }
    QDate NextFirst() const { return m_first.addMonths(1); }
    const QList<AttendanceStore::ShiftClass> &Classes() const { return m_classes; }
    const QList<AttendanceStore::Employee> &Employees() const { return m_employees; }
    const QList<ClassDay> &ClassDays() const { return m_days; }
    int ShopDefault() const { return m_shopDefault; }
    const AttendanceStore::ShiftClass *ClassById(int classId) const;

    // Roster texts. Mode 1 (default classes): "√" own, "\r√" the shop's
    // default that applies, else empty. Mode 2 (a class day): "√" rostered,
    // "\r√" scheduled by the defaults, else empty; "\n" appended on a rest day.
    QString DefaultCellText(int employeeId, int classId) const;
    QString RosterCellText(int employeeId, const ClassDay &day) const;

    bool IsScheduled(int employeeId, int classId, const QDate &date, bool classWorks) const;
    // The outcome of a class day as of `now`.
    Outcome DayOutcome(int employeeId, const AttendanceStore::ShiftClass &shiftClass, const QDate &day, bool classWorks,
                       const QDateTime &now) const;
    // The sheet's symbol, "\n" appended when not scheduled, "\r" when deducted.
    static QString OutcomeText(const Outcome &outcome);
    // Rows per employee and class (all classes), with a subtotal per
    // employee when there are two classes or more.
    QList<SummaryRow> Summary(const QDateTime &now, int jobId = 0) const;

    // The review of a class day as the dialog starts it.
    Review LoadReview(int employeeId, int classId, const QDate &day) const;
    // The punch time a picked time of day stands for: on the class day, or
    // on the next one when the window runs over midnight and the time is not
    // after its opening.
    static QDateTime PickedPunchTime(const QDate &day, const QTime &picked, const QString &windowOpen,
                                     const QString &windowClose);
    // Stores a review: the corrected punches (when timesChanged) and the
    // nature (when natureChanged). Times outside the class day's window are
    // refused before any punch is changed, and raised after the nature,
    // deduction and remark typed with them are stored.
    void SaveReview(int employeeId, int classId, const QDate &day, const Review &review, bool timesChanged,
                    bool natureChanged);

private:
    bool hasRosterOn(int employeeId, const QDate &date) const;
    QList<int> defaultsOf(int employeeId) const;
    static QDateTime classDayEnd(const AttendanceStore::ShiftClass &c, const QDate &day);
    bool classDayOver(const AttendanceStore::ShiftClass &c, const QDate &day, const QDateTime &now) const;

    struct Nature
    {
        int nature = 0;
        std::optional<double> money;
        QString note;
    };
    struct PunchPair
    {
        Punch on, off;
    };
    using Key3 = QPair<QPair<int, int>, QDate>; // (employee, class), date
    static Key3 key3(int employeeId, int classId, const QDate &date) { return Key3(QPair<int, int>(employeeId, classId), date); }

    AttendanceStore &m_store;
    int m_before;
    int m_after;
    QDate m_first;
    int m_classFilter = 0;
    int m_shopDefault = 0;
    QList<AttendanceStore::ShiftClass> m_classes;
    QList<AttendanceStore::Employee> m_employees;
    QHash<int, QDateTime> m_employeeSince;
    QList<ClassDay> m_days;
    QHash<int, QList<int>> m_defaults;
    QHash<int, QHash<AttendanceStore::DayKey, bool>> m_roster;
    QSet<QPair<int, QDate>> m_rosterDays;
    QHash<AttendanceStore::DayKey, bool> m_workDays;
    QHash<Key3, PunchPair> m_punches;
    QHash<Key3, Nature> m_natures;
};

} // namespace quellix
