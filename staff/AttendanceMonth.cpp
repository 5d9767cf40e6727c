/*
 * Holds one month of attendance in memory and answers questions about it: who is scheduled, how a
 * class day turned out, what the month adds up to. Load must run first; it fetches classes,
 * employees, roster and defaults, then calls ReloadPunches for the punches and manual judgements.
 * DayOutcome combines these into a code that OutcomeText draws and Summary counts. LoadReview and
 * SaveReview serve the correction of a single class day. SaveReview writes to the database and
 * leaves the cached maps as they are, so ReloadPunches has to follow before the change is seen
 * here.
 */
#include "AttendanceMonth.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/WageAmounts.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>
#include <QTime>

namespace quellix {

namespace {

// Keeps out rows whose class or employee has been deleted. Both queries of ReloadPunches append it
// after their date range.
const QString kMonthLiveRows = QStringLiteral("intClassCategoryID in (select intID from Attendance_ClassCategory) and "
                                              "intEmployeeID in (select intID from Employee)");

// Cuts off a time part: "2024-03-05 00:00:00" gives 2024-03-05.
QDate monthDate(const QVariant &value) { return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd")); }

QDateTime monthDateTime(const QVariant &value)
{
    // Nineteen characters end at the seconds, so fractions are dropped; with them the text would
    // not match the format.
    return QDateTime::fromString(value.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Accepts "8:5" as well as "08:05". Text that can't be read counts as midnight, so callers get a
// valid time in any case.
QTime hhmmTime(const QString &text)
{
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:m"));
    return t.isValid() ? t : QTime(0, 0);
}

// QTime wraps at midnight: "00:10" shifted by -30 minutes gives "23:40". The change of day is
// lost, so callers have to work it out themselves.
QString shiftedText(const QString &text, int minutes)
{
    return hhmmTime(text).addSecs(qint64(minutes) * 60).toString(QStringLiteral("HH:mm"));
}

} // namespace

// The two margins are the minutes around a class in which a punch counts. m_after also delays the
// moment when a missing punch is held against someone.
AttendanceMonth::AttendanceMonth(AttendanceStore &store, int beforeMinutes, int afterMinutes)
    : m_store(store), m_before(beforeMinutes), m_after(afterMinutes)
{
}

// Expects the month as "yyyy-MM". The class filter, where 0 means every class, limits m_days
// alone; m_classes stays complete, so Summary and ClassById are not affected by it.
void AttendanceMonth::Load(const QString &month, int classFilter)
{
    m_first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!m_first.isValid())
        throw Exception(QStringLiteral("月份无效：") + month);
    m_classFilter = classFilter;
    m_classes = m_store.Classes();
    m_employees = m_store.Employees();
    m_employeeSince.clear();
    for (const AttendanceStore::Employee &e : m_employees)
        m_employeeSince.insert(e.id, e.since);
    m_shopDefault = m_store.Dao().GetDefaultAttendanceClass();
    m_defaults = m_store.DefaultClasses();
    m_roster = m_store.Roster(m_first, NextFirst());
    // Collects each employee and date that has a roster entry, whatever its class or value.
    // hasRosterOn can then answer with one lookup instead of searching the roster.
    m_rosterDays.clear();
    for (auto it = m_roster.constBegin(); it != m_roster.constEnd(); ++it)
        for (auto row = it->constBegin(); row != it->constEnd(); ++row)
            m_rosterDays.insert(QPair<int, QDate>(it.key(), row.key().second));
    m_workDays = m_store.WorkDays(m_first, NextFirst());

    m_days.clear();
    // Entries run by date, then by class: a 31-day month with two classes gives 62. Each stores an
    // index into m_classes, so the two lists must be rebuilt together.
    for (QDate d = m_first; d < NextFirst(); d = d.addDays(1)) {
        for (int i = 0; i < m_classes.size(); ++i) {
            const AttendanceStore::ShiftClass &c = m_classes.at(i);
            if (classFilter != 0 && c.id != classFilter)
                continue;
            m_days << ClassDay{d, i, AttendanceStore::ClassWorks(c, d, m_workDays)};
        }
    }
    ReloadPunches();
}

// Can be called on its own after a review was saved, as it uses the month set by Load and reads
// just the punches and judgements again.
void AttendanceMonth::ReloadPunches()
{
    m_punches.clear();
    m_natures.clear();
    DbConnection &db = m_store.Db();
    {
        QSqlQuery q = db.query(QStringLiteral("select intEmployeeID, intClassCategoryID, dtmDate, intType, dtmTime, "
                                              "intResult, intRangeMinute from Attendance_EmployeeRecords where "
                                              "dtmDate>=? and dtmDate<? and ")
                                   + kMonthLiveRows + QStringLiteral(" order by intID"),
                               {m_first, NextFirst()});
        while (q.next()) {
            // The lookup creates the pair even if the row is then skipped, so users of m_punches
            // must test present and not rely on the key being there.
            PunchPair &pair = m_punches[key3(q.value(0).toInt(), q.value(1).toInt(), monthDate(q.value(2)))];
            Punch &p = q.value(3).toInt() == 1 ? pair.on : pair.off;
            // Rows come in order of intID and the first of its type wins, so a later duplicate
            // changes nothing. Types other than 1 and 2 are passed over.
            if (p.present || (q.value(3).toInt() != 1 && q.value(3).toInt() != 2))
                continue;
            p = Punch{true, monthDateTime(q.value(4)), q.value(5).toInt(), q.value(6).toInt()};
        }
    }
    QSqlQuery q = db.query(QStringLiteral("select intEmployeeID, intClassCategoryID, dtmDate, intNature, decDecMoney, vhrNote "
                                          "from Attendance_EmployeeClassNature where dtmDate>=? and dtmDate<? and ")
                               + kMonthLiveRows + QStringLiteral(" order by intID"),
                           {m_first, NextFirst()});
    while (q.next()) {
        const Key3 key = key3(q.value(0).toInt(), q.value(1).toInt(), monthDate(q.value(2)));
        // The row with the lowest intID counts, the same one SaveReview looks up to change.
        if (m_natures.contains(key))
            continue;
        Nature n;
        // 0 stands for "not judged by hand"; such a row may still carry a deduction or a note.
        n.nature = q.value(3).isNull() ? 0 : q.value(3).toInt();
        if (!q.value(4).isNull())
            n.money = q.value(4).toDouble();
        n.note = q.value(5).toString();
        m_natures.insert(key, n);
    }
}

// The pointer leads into m_classes and is good until the next Load. It is null for a class not in
// the list.
const AttendanceStore::ShiftClass *AttendanceMonth::ClassById(int classId) const
{
    for (const AttendanceStore::ShiftClass &c : m_classes)
        if (c.id == classId)
            return &c;
    return nullptr;
}

bool AttendanceMonth::hasRosterOn(int employeeId, const QDate &date) const
{
    return m_rosterDays.contains(QPair<int, QDate>(employeeId, date));
}

// The employee's own defaults replace the shop's default instead of adding to it. A shop default
// of 0 means there is none.
QList<int> AttendanceMonth::defaultsOf(int employeeId) const
{
    const QList<int> own = m_defaults.value(employeeId);
    if (!own.isEmpty())
        return own;
    return m_shopDefault != 0 ? QList<int>{m_shopDefault} : QList<int>{};
}

bool AttendanceMonth::IsScheduled(int employeeId, int classId, const QDate &date, bool classWorks) const
{
    // One roster entry on a date switches off the defaults for the whole day. Someone with default
    // classes A and B and an entry for A alone is not scheduled for B. The roster also counts on
    // days when the class doesn't work.
    if (hasRosterOn(employeeId, date))
        return m_roster.value(employeeId).value(AttendanceStore::DayKey(classId, date), false);
    return classWorks && defaultsOf(employeeId).contains(classId);
}

// A leading carriage return marks a tick inherited from the shop default, as opposed to the
// employee's own.
QString AttendanceMonth::DefaultCellText(int employeeId, int classId) const
{
    const QList<int> own = m_defaults.value(employeeId);
    if (own.contains(classId))
        return QStringLiteral("√");
    if (own.isEmpty() && m_shopDefault != 0 && classId == m_shopDefault)
        return QStringLiteral("\r√");
    return QString();
}

QString AttendanceMonth::RosterCellText(int employeeId, const ClassDay &day) const
{
    const int classId = m_classes.at(day.classIndex).id;
    QString text;
    if (hasRosterOn(employeeId, day.date)) {
        if (m_roster.value(employeeId).value(AttendanceStore::DayKey(classId, day.date), false))
            text = QStringLiteral("√");
    } else if (day.works && defaultsOf(employeeId).contains(classId)) {
        text = QStringLiteral("\r√");
    }
    // The trailing line feed marks a day on which the class doesn't work. A rostered tick there
    // reads "√\n"; an inherited one can't occur, since defaults need a working day.
    if (!day.works)
        text += QLatin1Char('\n');
    return text;
}

QDateTime AttendanceMonth::classDayEnd(const AttendanceStore::ShiftClass &c, const QDate &day)
{
    QDateTime end(day, hhmmTime(c.end));
    // A class that starts later than it ends runs past midnight: 22:00 to 06:00 on the 5th ends on
    // the 6th. The times are compared as text, which is right for two-digit hours.
    if (c.start > c.end)
        end = end.addDays(1);
    return end;
}

bool AttendanceMonth::classDayOver(const AttendanceStore::ShiftClass &c, const QDate &day, const QDateTime &now) const
{
    // With an end of 17:00 and 60 minutes after it, the class day is over from 18:00 on, that
    // minute included.
    return now >= classDayEnd(c, day).addSecs(qint64(m_after) * 60);
}

// Decides in a fixed order: a manual judgement beats the punches, and the on-duty punch beats the
// off-duty one. Result -1 means there is nothing to show, 0 means absent.
AttendanceMonth::Outcome AttendanceMonth::DayOutcome(int employeeId, const AttendanceStore::ShiftClass &c, const QDate &day,
                                                     bool classWorks, const QDateTime &now) const
{
    Outcome o;
    o.scheduled = classWorks;
    const auto nature = m_natures.constFind(key3(employeeId, c.id, day));
    if (nature != m_natures.constEnd()) {
        // Set before the nature is looked at, so a row that holds just a deduction marks the day
        // and still lets the punches decide.
        o.deducted = nature->money && *nature->money != 0;
        if (nature->nature != 0) {
            o.nature = nature->nature;
            return o;
        }
    }
    const auto punches = m_punches.constFind(key3(employeeId, c.id, day));
    if (punches == m_punches.constEnd() || !punches->on.present) {
        // Without an on-duty punch the plan matters, so the roster and defaults replace the plain
        // working-day flag set above.
        o.scheduled = IsScheduled(employeeId, c.id, day, classWorks);
        // Nobody can be absent from a class that was over before it existed
        // or before he worked here: those days would only feed wrong
        // deductions. A class made or an employee entered in the evening
        // owes nothing for that day's class.
        const QDateTime end = classDayEnd(c, day);
        const QDateTime since = m_employeeSince.value(employeeId);
        const bool before = (c.since.isValid() && end <= c.since) || (since.isValid() && end <= since);
        // Absence needs all three: scheduled, not from before the class or the employee existed,
        // and the time after the class has run out. Until then the day stays blank.
        o.result = (!o.scheduled || before || !classDayOver(c, day, now)) ? -1 : 0;
        return o;
    }
    // A faulty arrival settles the day. With on-duty result 2 and off-duty result 3, the outcome
    // is 2.
    if (punches->on.result != 1) {
        o.result = punches->on.result;
        return o;
    }
    if (!punches->off.present)
        o.result = classDayOver(c, day, now) ? 4 : 1;
    else
        o.result = punches->off.result == 1 ? 1 : punches->off.result;
    return o;
}

QString AttendanceMonth::OutcomeText(const Outcome &o)
{
    static const char *const natureSymbols[] = {"", "√", "△", "▲", "×", "○", "◎"};
    static const char *const resultSymbols[] = {"×", "√", "△", "▲", "◇"};
    QString text;
    // Result codes start at 0 and nature codes at 1, so the tables differ: "×" is nature 4 but
    // result 0. Result -1 fits neither and gives no symbol.
    if (o.nature >= 1 && o.nature <= 6)
        text = QString::fromUtf8(natureSymbols[o.nature]);
    else if (o.result >= 0 && o.result <= 4)
        text = QString::fromUtf8(resultSymbols[o.result]);
    // The marks are added in this order, so nature 2 on an unscheduled day with a deduction gives
    // "△\n\r".
    if (!o.scheduled)
        text += QLatin1Char('\n');
    if (o.deducted)
        text += QLatin1Char('\r');
    return text;
}

// Gives one row per class for each employee of the job, where job 0 means all, and a subtotal when
// there are several classes. Days are counted from the cached month, while the deductions are
// asked from the database on each call.
QList<AttendanceMonth::SummaryRow> AttendanceMonth::Summary(const QDateTime &now, int jobId) const
{
    QList<SummaryRow> rows;
    Tdm_DAO &dao = m_store.Dao();
    for (const AttendanceStore::Employee &e : m_employees) {
        if (jobId != 0 && e.jobId != jobId)
            continue;
        SummaryRow total;
        total.jobId = e.jobId;
        total.className = QStringLiteral("小计");
        bool firstRow = true;
        for (const AttendanceStore::ShiftClass &c : m_classes) {
            SummaryRow row;
            row.employeeId = e.id;
            row.jobId = e.jobId;
            row.className = c.name;
            // Code and name go into the employee's first row alone; employeeId is in each class
            // row, so rows can still be told apart.
            if (firstRow) {
                row.code = e.code;
                row.name = e.name;
                firstRow = false;
            }
            row.deduction = dao.GetEmployeeClassDeduction(e.id, c.id, m_first, NextFirst());
            for (QDate d = m_first; d < NextFirst(); d = d.addDays(1)) {
                const Outcome o = DayOutcome(e.id, c, d, AttendanceStore::ClassWorks(c, d, m_workDays), now);
                int counter = o.nature;
                if (counter == 0) {
                    // A missing off-duty punch counts as leaving early.
                    static const int byResult[] = {4, 1, 2, 3, 3};
                    // Brings result codes onto the nature scale, so both kinds share the counters:
                    // absent (0) becomes 4 and is counted in counts[3]. Result -1 becomes 0 and is
                    // not counted.
                    counter = o.result >= 0 && o.result <= 4 ? byResult[o.result] : 0;
                }
                if (counter >= 1 && counter <= 6)
                    ++row.counts[counter - 1];
            }
            for (int i = 0; i < 6; ++i)
                total.counts[i] += row.counts[i];
            total.deduction += row.deduction;
            rows << row;
        }
        // With a single class the subtotal would just repeat the row above it.
        if (m_classes.size() > 1)
            rows << total;
    }
    return rows;
}

AttendanceMonth::Review AttendanceMonth::LoadReview(int employeeId, int classId, const QDate &day) const
{
    Review r;
    r.beforeMinutes = m_before;
    r.afterMinutes = m_after;
    const AttendanceStore::ShiftClass *c = ClassById(classId);
    if (!c)
        throw Exception(QStringLiteral("[班次]信息不存在！"));
    const auto nature = m_natures.constFind(key3(employeeId, classId, day));
    if (nature != m_natures.constEnd()) {
        r.nature = nature->nature;
        r.deduction = nature->money.value_or(0);
        r.note = nature->note;
        // A row with a deduction or note but no nature leaves the review automatic, so the block
        // further down may still propose a nature from the punches.
        r.automatic = r.nature < 1;
    }
    r.classText = QStringLiteral("%1 (%2~%3)").arg(c->name, c->start, c->end);
    const PunchPair punches = m_punches.value(key3(employeeId, classId, day));
    if (punches.on.present) {
        r.onDuty = true;
        r.onDutyTime = punches.on.time;
        // The margin stored with the punch replaces the current setting, so the window shown is
        // the one the punch was judged by.
        r.beforeMinutes = punches.on.rangeMinutes;
    }
    if (punches.off.present) {
        r.offDuty = true;
        r.offDutyTime = punches.off.time;
        r.afterMinutes = punches.off.rangeMinutes;
    }
    // Proposes a nature: 1 if both punches have result 1, 3 if the arrival was fine but the
    // off-duty punch is missing or has another result, 2 if the on-duty result is 2.
    if (r.automatic && punches.on.present) {
        if (punches.on.result == 1)
            r.nature = punches.off.present && punches.off.result == 1 ? 1 : 3;
        else if (punches.on.result == 2)
            r.nature = 2;
    }
    // Computed last because the punches may have changed the margins. A class from 08:00 to 17:00
    // with 30 and 60 minutes gives a window from 07:30 to 18:00.
    r.windowOpen = shiftedText(c->start, -r.beforeMinutes);
    r.windowClose = shiftedText(c->end, r.afterMinutes);
    return r;
}

QDateTime AttendanceMonth::PickedPunchTime(const QDate &day, const QTime &picked, const QString &windowOpen,
                                           const QString &windowClose)
{
    const QTime t(picked.hour(), picked.minute(), picked.second());
    QDateTime at(day, t);
    // A window that doesn't open before it closes crosses midnight. With 21:30 to 07:00, a picked
    // 06:05 belongs to the next day and 22:10 to this one. Exactly 21:30:00 stays too, because as
    // text it is longer and so greater than "21:30".
    if (windowOpen >= windowClose && t.toString(QStringLiteral("HH:mm:ss")) <= windowOpen)
        at = at.addDays(1);
    return at;
}

void AttendanceMonth::SaveReview(int employeeId, int classId, const QDate &day, const Review &review, bool timesChanged,
                                 bool natureChanged)
{
    if (!timesChanged && !natureChanged)
        return;
    // Checked before anything is written, so a refused deduction also leaves the times untouched.
    if (natureChanged)
        if (const QString refusal = WageAmounts::Refusal(QStringLiteral("扣款金额"), review.deduction); !refusal.isEmpty())
            throw Exception(refusal);
    Tdm_DAO &dao = m_store.Dao();
    DbConnection &db = m_store.Db();
    // A corrected time off the class day's window is refused; the nature,
    // deduction and remark typed with it are still kept.
    QString timesRefused;
    if (timesChanged) {
        // The corrected times must land on this class day's window; the old
        // punches go only once their replacement is sure to be stored.
        const AttendanceStore::ShiftClass *c = ClassById(classId);
        if (!c)
            throw Exception(QStringLiteral("[班次]信息不存在！"));
        auto fits = [&](const QDateTime &time) {
            int state = Tdm_DAO::OutsideWindow;
            const QDate punchDay = dao.GetClassDayOfTime(c->start, c->end, time, review.beforeMinutes,
                                                         review.afterMinutes, state);
            // Lying in some window is not enough: the time must be assigned to the very day under
            // review, or the new punch would appear on another date.
            return state != Tdm_DAO::OutsideWindow && punchDay == day;
        };
        // The off-duty time is tested together with the on-duty one, since below it is stored only
        // if there is an on-duty punch.
        if (review.onDuty && (!fits(review.onDutyTime) || (review.offDuty && !fits(review.offDutyTime)))) {
            timesRefused = QStringLiteral("未在考勤时间段内");
            timesChanged = false;
        }
    }
    // Reached when the times were the one change and were refused. With a changed nature the
    // method goes on and reports the refusal at the end.
    if (!timesChanged && !natureChanged)
        throw Exception(timesRefused);

    // Deleting the old punches and recording the new ones share one transaction with the
    // judgement, so they are committed together.
    DbTransaction tx(db);
    if (timesChanged) {
        db.exec(QStringLiteral("delete from Attendance_EmployeeRecords where intEmployeeID=? and intClassCategoryID=? and "
                               "dtmDate>=? and dtmDate<? and intType in (1, 2)"),
                {employeeId, classId, day, day.addDays(1)});
        QDate punchDay;
        QString msg;
        bool abnormal = false;
        bool done = false;
        // With on-duty unticked nothing is recorded again, so the class day ends up without either
        // punch.
        if (review.onDuty) {
            dao.RecordAttendancePunch(employeeId, classId, review.onDutyTime, review.beforeMinutes, review.afterMinutes,
                                      punchDay, msg, abnormal, done);
            if (review.offDuty)
                dao.RecordAttendancePunch(employeeId, classId, review.offDutyTime, review.beforeMinutes,
                                          review.afterMinutes, punchDay, msg, abnormal, done);
        }
    }
    if (natureChanged) {
        const QVariant existing = db.scalar(QStringLiteral("select intID from Attendance_EmployeeClassNature where "
                                                           "intEmployeeID=? and intClassCategoryID=? and dtmDate>=? and "
                                                           "dtmDate<? order by intID limit 1"),
                                            {employeeId, classId, day, day.addDays(1)});
        const bool keeps = review.nature != 0 || review.deduction != 0 || !review.note.isEmpty();
        // Zero and empty text are stored as NULL, which ReloadPunches reads back as nature 0, no
        // deduction and an empty note.
        const QVariant nature = review.nature != 0 ? QVariant(review.nature) : QVariant();
        const QVariant money = review.deduction != 0 ? QVariant(review.deduction) : QVariant();
        const QVariant note = review.note.isEmpty() ? QVariant() : QVariant(review.note);
        if (existing.isValid() && !existing.isNull()) {
            if (keeps)
                db.exec(QStringLiteral("update Attendance_EmployeeClassNature set intNature=?, decDecMoney=?, vhrNote=? "
                                       "where intID=?"),
                        {nature, money, note, existing});
            else
                db.exec(QStringLiteral("delete from Attendance_EmployeeClassNature where intID=?"), {existing});
        } else {
            // A review that clears what was never set leaves no empty row.
            if (keeps)
                db.exec(QStringLiteral("insert into Attendance_EmployeeClassNature (intEmployeeID, intClassCategoryID, "
                                       "dtmDate, intNature, decDecMoney, vhrNote) values (?, ?, ?, ?, ?, ?)"),
                        {employeeId, classId, QDateTime(day, QTime(0, 0)), nature, money, note});
        }
    }
    tx.commit();
    // Thrown after the commit so that the judgement is kept. A caller must not take this exception
    // to mean that nothing was saved.
    if (!timesRefused.isEmpty())
        throw Exception(timesRefused);
}

} // namespace quellix
