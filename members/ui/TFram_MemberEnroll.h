#pragma once

#include "core/data/MemTable.h"
#include "core/widgets/FingerEnrollFrame.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

namespace quellix {

class FingerprintEnroll;

// The fingers of a customer (right index, right little, left index) in the
// member editor. Captures are stored by the fingerprint module at once, so
// the frame keeps the enrolments it may have to take back: whatever is still
// pending when the frame goes, however it goes, is deleted, and nothing else.
class TFram_MemberEnroll : public QWidget, private IFingerEnrollOwner
{
    Q_OBJECT
public:
    static constexpr int MemberEnrollType = 3;
    enum RowState { StateNew = 1, StateReplaced = 3 };

    // `canUseEnroll` says whether fingerprint enrolment is usable here.
    TFram_MemberEnroll(FingerprintEnroll &enroll, std::function<bool()> canUseEnroll, QWidget *parent = nullptr);
    ~TFram_MemberEnroll() override;

    // The capture dialog; tests answer for it. Gives the new enrolment id
    // (0 when none was made).
    std::function<bool(int enrollType, int ownerId, int &enrollId, QWidget *parent)> RegisterFinger;

    // The rows of the member: ID, MemberID, EnrollID, EnrollNO, State.
    MemTable &dxMD_MemberEnroll() { return m_rows; }

    void Reset(int memberId);
    void LoadFingers();
    void SetFingerChecked(int finger, bool checked);
    void EnrollRegisterClick(int finger);
    void OnEnrolled(int ownerId, int enrollId, int finger);
    bool HasFinger() const;
    void PurgeDeleted();
    // Raises "顾客不存在" for a member id below 1.
    void PrepareSave(int memberId);
    void CancelNew();
    void SetReadOnly(bool readOnly);
    static bool DeleteMemberEnroll(FingerprintEnroll &enroll, int memberId);

    bool Active() const { return m_active; }
    QList<int> PendingEnrolls() const;
    QCheckBox *FingerBox(int finger) const;
    QPushButton *FingerButton(int finger) const;

private:
    QList<FingerEnrollRow> LoadEnrolls(int ownerId) override;
    void ReplaceEnrolls(int ownerId, const QList<int> &keepIds, const QList<FingerEnrollRow> &added) override;
    void AssignEnroll(int enrollId, int ownerId) override;
    int CaptureEnroll(int ownerId, QWidget *parent) override;
    void SetPending(int enrollId, bool pending) override;
    // Visits every row once; a row for which `keep` answers false is dropped.
    void visitRows(const std::function<bool()> &keep);

    FingerprintEnroll &m_enroll;
    std::function<bool()> m_canUseEnroll;
    MemTable m_rows;
    QSet<int> m_pending;
    FingerEnrollFrame *m_frame = nullptr;
    int m_ownerId = 0;
    bool m_active = false;
    bool m_readOnly = false;
};

} // namespace quellix
