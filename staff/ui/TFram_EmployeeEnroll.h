#pragma once

#include "core/widgets/FingerEnrollFrame.h"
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
class TFram_EmployeeEnroll : public QWidget, private IFingerEnrollOwner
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

    bool Active() const { return m_frame->Active(); }
    int EmployeeId() const { return m_frame->OwnerId(); }
    QList<Entry> Entries() const;
    QList<int> PendingEnrolls() const;
    QCheckBox *FingerBox(int finger) const;
    QPushButton *FingerButton(int finger) const;

private:
    QList<FingerEnrollRow> LoadEnrolls(int ownerId) override;
    void ReplaceEnrolls(int ownerId, const QList<int> &keepIds, const QList<FingerEnrollRow> &added) override;
    void AssignEnroll(int enrollId, int ownerId) override;
    int CaptureEnroll(int ownerId, QWidget *parent) override;
    void SetPending(int enrollId, bool pending) override;

    FingerprintEnroll &m_enroll;
    EmployeeEnrollStore &m_store;
    std::function<bool()> m_canUseEnroll;
    QSet<int> m_pending;
    FingerEnrollFrame *m_frame = nullptr;
};

} // namespace quellix
