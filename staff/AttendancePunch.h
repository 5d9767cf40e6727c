#pragma once

#include "data_access/PickList.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <utility>

namespace quellix {

class IEmployeeLookup;
class IStaffSystem;
class Tdm_DAO;

// The time clock without its window: it gathers the keys a card reader
// types, finds the employee by card or fingerprint, offers the classes whose
// punch window holds the moment and records the punch, answering what the
// result dialog shows.
class AttendancePunch
{
public:
    struct Services
    {
        Tdm_DAO *dao = nullptr;
        // The business clock.
        IStaffSystem *system = nullptr;
        int beforeMinutes = 15;
        int afterMinutes = 30;
        // Card code -> employee id and name, employee id -> card code and name.
        IEmployeeLookup *employees = nullptr;
    };

    // What the result dialog shows.
    struct Result
    {
        QDate date;
        QString employeeName; // empty when nobody was found
        QString classText; // "code:name"; empty for a refusal
        QString text;
        bool abnormal = true;
    };

    // What identifying an employee led to.
    struct Step
    {
        enum Kind { Nothing, Shown, ChooseClass } kind = Nothing;
        Result result; // Shown
    };

    // The class reference the form shows for one class.
    struct Reference
    {
        bool found = false;
        QString start, end, windowOpen, windowClose;
        int zone = 0; // 0 outside, 1 working time, 2 on-duty window, 3 off-duty window
    };

    // Keys typed faster than this belong to a swiped card.
    static constexpr qint64 SwipeKeyMSec = 500;
    static constexpr int KeyBufferSize = 256;

    explicit AttendancePunch(Services services);

    // ---- keys of a keyboard-type reader ----------------------------------
    void KeyTyped(QChar key, const QDateTime &at);
    // On Enter: the keys typed less than SwipeKeyMSec before it, in order,
    // without backspaces; the buffer is emptied.
    QString TakeCardNumber(const QDateTime &enterAt);

    // ---- identification and punch ----------------------------------------
    // Every class as "code:name".
    PickList AllClasses();
    // The classes offered while the employee chooses (the allowed ones).
    const QList<int> &AllowedClasses() const { return m_allowed; }
    bool Waiting() const { return m_waiting; }
    const QString &EmployeeName() const { return m_employeeName; }
    const QString &CardCode() const { return m_cardCode; }
    Step IdentifyByCard(const QString &cardCode);
    Step IdentifyById(int employeeId);
    // Records the punch of the identified employee on the class; the flow
    // is idle again afterwards.
    Result Punch(int classId);
    Reference ClassReference(int classId);
    // Back to idle without a punch.
    void Reset();

private:
    Step identified(int employeeId);
    QString classText(int classId);

    Services m_services;
    std::deque<std::pair<QChar, QDateTime>> m_keys;
    int m_employeeId = 0;
    QString m_employeeName;
    QString m_cardCode;
    QList<int> m_allowed;
    bool m_waiting = false;
};

} // namespace quellix
