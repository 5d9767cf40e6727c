/*
 * Turns card keystrokes or an employee id into a recorded punch. Keys collect in a buffer until
 * Enter, and both ways of identifying someone end in identified(), which asks the DAO which
 * classes accept a punch at this moment. A single class is punched at once; with several, the
 * object waits until the caller passes the chosen class to Punch(). Punch() relies on the employee
 * id left by that identification and clears it, so every punch needs a new identification first.
 */
#include "AttendancePunch.h"

#include "IEmployeeLookup.h"
#include "IStaffSystem.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_DateTimeTools.h"
#include "data_access/Tdm_DAO.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>
#include <QTime>

namespace quellix {

namespace {

QString punchWindowText(const QString &classTimeText, int minutes)
{
    // Text that does not parse as hours and minutes counts as midnight, so the result is then the
    // offset from 00:00.
    QTime t = QTime::fromString(classTimeText.trimmed(), QStringLiteral("H:m"));
    if (!t.isValid())
        t = QTime(0, 0);
    // QTime wraps at midnight: "00:05" with -15 minutes gives "23:50", so an opening can read
    // later than its class start.
    return t.addSecs(qint64(minutes) * 60).toString(QStringLiteral("HH:mm"));
}

} // namespace

AttendancePunch::AttendancePunch(Services services) : m_services(std::move(services)) {}

void AttendancePunch::KeyTyped(QChar key, const QDateTime &at)
{
    // Without an Enter nothing else empties the buffer, so the oldest key makes room for the
    // newest.
    if (m_keys.size() >= std::size_t(KeyBufferSize))
        m_keys.pop_front();
    m_keys.emplace_back(key, at);
}

QString AttendancePunch::TakeCardNumber(const QDateTime &enterAt)
{
    // A reader types a whole card within a moment; a person typing the
    // number by hand is too slow, so a number cannot be typed in.
    QString number;
    for (const auto &[key, at] : m_keys) {
        // A backspace is only skipped; it does not remove the key typed before it.
        if (key == QChar(8))
            continue;
        // Age is measured from each key to Enter, not between keys: one typed 480 ms before Enter
        // counts, one at exactly 500 ms is dropped.
        if (Tvx_DateTimeTools::ElapsedMSec(at, enterAt) < SwipeKeyMSec)
            number += key;
    }
    m_keys.clear();
    return number.toUpper();
}

PickList AttendancePunch::AllClasses()
{
    PickList list;
    m_services.dao->GetAttendanceClassList(list);
    return list;
}

QString AttendancePunch::classText(int classId)
{
    const PickList all = AllClasses();
    const int at = all.indexOfId(classId);
    return at >= 0 ? all.text(at) : QString();
}

void AttendancePunch::Reset()
{
    // The card code stays, because the identifying calls set it before identified() comes through
    // here.
    m_employeeId = 0;
    m_employeeName.clear();
    m_allowed.clear();
    m_waiting = false;
}

AttendancePunch::Step AttendancePunch::IdentifyByCard(const QString &cardCode)
{
    m_cardCode = cardCode.toUpper();
    QString name;
    const int id = m_cardCode.isEmpty() ? 0 : m_services.employees->FindByCardCode(m_cardCode, name);
    m_employeeName = id > 0 ? name : QString();
    return identified(id);
}

AttendancePunch::Step AttendancePunch::IdentifyById(int employeeId)
{
    m_employeeName.clear();
    m_cardCode.clear();
    m_services.employees->GetCardCodeAndName(employeeId, m_cardCode, m_employeeName);
    // A finger whose employee is gone finds nobody.
    if (m_cardCode.isEmpty() && m_employeeName.isEmpty())
        employeeId = 0;
    return identified(employeeId);
}

AttendancePunch::Step AttendancePunch::identified(int employeeId)
{
    Reset();
    const QDateTime now = m_services.system->Now();
    Step step;
    step.kind = Step::Shown;
    step.result.date = now.date();
    if (employeeId <= 0) {
        step.result.text = QStringLiteral("未找到考勤的员工");
        return step;
    }
    m_employeeId = employeeId;
    // Reset() has just emptied the name, even one the caller had found, so it is read again by id.
    if (m_employeeName.isEmpty()) {
        QString code;
        m_services.employees->GetCardCodeAndName(employeeId, code, m_employeeName);
    }
    const QList<int> classes = m_services.dao->GetEmployeeClassesOfDay(employeeId, m_services.beforeMinutes, now,
                                                                        m_services.afterMinutes);
    step.result.employeeName = m_employeeName;
    if (classes.isEmpty()) {
        step.result.text = QStringLiteral("未在考勤时间范围内");
        // With the id cleared, a later Punch() throws instead of recording outside the window.
        m_employeeId = 0;
        return step;
    }
    m_allowed = classes;
    if (classes.size() == 1) {
        step.result = Punch(classes.first());
        return step;
    }
    m_waiting = true;
    step.kind = Step::ChooseClass;
    return step;
}

AttendancePunch::Result AttendancePunch::Punch(int classId)
{
    // Id and name are copied before Reset() clears them; resetting first also leaves the flow idle
    // if recording throws.
    const int employeeId = m_employeeId;
    // The result names who punched: two employees at the clock one after
    // the other must each see their own.
    const QString name = m_employeeName;
    Reset();
    if (employeeId <= 0)
        throw Exception(QStringLiteral("未找到考勤的员工"));
    Result r;
    r.employeeName = name;
    bool done = false;
    m_services.dao->RecordAttendancePunch(employeeId, classId, m_services.system->Now(), m_services.beforeMinutes,
                                          m_services.afterMinutes, r.date, r.text, r.abnormal, done);
    r.classText = classText(classId);
    return r;
}

AttendancePunch::Reference AttendancePunch::ClassReference(int classId)
{
    Reference ref;
    QSqlQuery c = m_services.dao->Connection().query(
        QStringLiteral("select vhrStartTime, vhrEndTime from Attendance_ClassCategory where intID=?"), {classId});
    if (!c.next())
        return ref;
    const QString start = c.value(0).toString();
    const QString end = c.value(1).toString();
    ref.found = true;
    ref.start = start;
    ref.end = end;
    // With 15 minutes before and 30 after, a class from 08:00 to 17:00 shows a window of 07:45 to
    // 17:30.
    ref.windowOpen = punchWindowText(start, -m_services.beforeMinutes);
    ref.windowClose = punchWindowText(end, m_services.afterMinutes);
    m_services.dao->GetClassDayOfTime(start, end, m_services.system->Now(), m_services.beforeMinutes, m_services.afterMinutes, ref.zone);
    return ref;
}

} // namespace quellix
