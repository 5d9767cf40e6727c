#pragma once

#include "staff/EmployeeEnrollStore.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

namespace quellix {

class FingerprintEnroll;

// Up to three fingers of an employee (right index, right little, left
// index) for the time clock, in the employee editor. The fingerprint module
// stores a capture at once, so the frame keeps every template it may have
// to take back (new captures, and stored ones a newer capture replaces) and
// deletes whatever is still pending when it goes, however it goes.
class TFram_EmployeeEnroll : public QWidget
{
    Q_OBJECT
public:
    static constexpr int EmployeeEnrollType = 2;
    // Working rows: 0 stored, 1 captured here, 3 replaced by a newer capture.
    enum RowState { StateStored = 0, StateNew = 1, StateReplaced = 3 };
    struct Entry
    {
        EmployeeEnrollStore::Row row;
        int state = StateStored;
    };

    // `canUseEnroll` says whether enrolment is switched on and the reader ready.
    TFram_EmployeeEnroll(FingerprintEnroll &enroll, EmployeeEnrollStore &store, std::function<bool()> canUseEnroll,
                         QWidget *parent = nullptr);
    ~TFram_EmployeeEnroll() override;

    // The capture dialog; tests answer for it. Gives the new template id.
    std::function<bool(int enrollType, int ownerId, int &enrollId, QWidget *parent)> RegisterFinger;

    // Shows the employee's fingers (0: a new employee without any).
    void Bind(int employeeId);
    // "采集指纹" of one finger (2, 5 or 7).
    void EnrollRegisterClick(int finger);
    // After the employee row is stored; raises "员工不存在" for an id below 1.
    void Save(int employeeId);
    // The editor closes unsaved: only the stored fingers survive.
    void Discard();
    // Every fingerprint of an employee, on the server and here.
    static bool DeleteEmployeeEnroll(FingerprintEnroll &enroll, EmployeeEnrollStore &store, int employeeId);

    bool Active() const { return m_active; }
    int EmployeeId() const { return m_employeeId; }
    const QList<Entry> &Entries() const { return m_entries; }
    QList<int> PendingEnrolls() const;
    QCheckBox *FingerBox(int finger) const;
    QPushButton *FingerButton(int finger) const;

private:
    int fingerIndex(int finger) const;
    void showFingers();

    FingerprintEnroll &m_enroll;
    EmployeeEnrollStore &m_store;
    std::function<bool()> m_canUseEnroll;
    QList<Entry> m_entries;
    QSet<int> m_pending;
    QList<QCheckBox *> m_boxes;
    QList<QPushButton *> m_buttons;
    int m_employeeId = 0;
    bool m_active = false;
};

} // namespace quellix
