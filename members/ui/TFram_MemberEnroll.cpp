/*
 * Handles a member's fingerprints on screen while the rows in m_rows wait to be saved with the
 * member. Reset activates the frame for an owner, a click captures a finger, and OnEnrolled
 * records the result as a new row. PrepareSave readies the rows for the save, while PurgeDeleted
 * and CancelNew drop replaced or new ones. Enrolments still in m_pending when the frame is
 * destroyed are deleted, so a row that is kept must have its id taken out of that set.
 */
#include "TFram_MemberEnroll.h"

#include "Tfm_EnrollRegister.h"
#include "core/tools/Exceptions.h"
#include "platform/FingerprintEnroll.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quellix {
// `enroll` is kept by reference and used again in the destructor, so it must outlive the frame.
TFram_MemberEnroll::TFram_MemberEnroll(FingerprintEnroll &enroll, std::function<bool()> canUseEnroll, QWidget *parent)
    : QWidget(parent), m_enroll(enroll), m_canUseEnroll(std::move(canUseEnroll))
{
    setObjectName(QStringLiteral("Fram_MemberEnroll"));
    RegisterFinger = [&enroll](int type, int owner, int &id, QWidget *p) {
        return Tfm_EnrollRegister::Execute(enroll, type, owner, id, p);
    };
    // OnEnrolled appends its values by position, so this field order has to match the record it
    // builds.
    m_rows.addField(QStringLiteral("ID"), FieldType::Integer);
    m_rows.addField(QStringLiteral("MemberID"), FieldType::Integer);
    m_rows.addField(QStringLiteral("EnrollID"), FieldType::Integer);
    m_rows.addField(QStringLiteral("EnrollNO"), FieldType::Integer);
    m_rows.addField(QStringLiteral("State"), FieldType::Integer);
    m_rows.open();

    auto *layout = new QVBoxLayout(this);
    m_frame = new FingerEnrollFrame(*this, FingerEnrollFrame::Arrange::Column, this);
    layout->addWidget(m_frame);
    connect(m_frame, &FingerEnrollFrame::fingerClicked, this, &TFram_MemberEnroll::EnrollRegisterClick);
}

TFram_MemberEnroll::~TFram_MemberEnroll()
{
    // What no save took over is removed here. PendingEnrolls returns a sorted copy, so the loop
    // does not depend on the set itself.
    for (const int id : PendingEnrolls())
        m_enroll.DeleteEnrollQuiet(MemberEnrollType, id);
}

QCheckBox *TFram_MemberEnroll::FingerBox(int finger) const
{
    return m_frame->FingerBox(finger);
}

QPushButton *TFram_MemberEnroll::FingerButton(int finger) const
{
    return m_frame->FingerButton(finger);
}

// The member's rows are the table the member module loads and saves with
// the member, so the frame reads them from there and writes nothing itself.
QList<FingerEnrollRow> TFram_MemberEnroll::LoadEnrolls(int)
{
    QList<FingerEnrollRow> rows;
    for (m_rows.first(); !m_rows.eof(); m_rows.next())
        rows << FingerEnrollRow{m_rows.asInteger(QStringLiteral("ID")), m_rows.asInteger(QStringLiteral("MemberID")),
                                m_rows.asInteger(QStringLiteral("EnrollID")), m_rows.asInteger(QStringLiteral("EnrollNO"))};
    return rows;
}

void TFram_MemberEnroll::ReplaceEnrolls(int, const QList<int> &, const QList<FingerEnrollRow> &)
{
    // Written by the member module together with the member (PrepareSave).
}

void TFram_MemberEnroll::AssignEnroll(int enrollId, int ownerId)
{
    m_enroll.AssignEnroll(MemberEnrollType, enrollId, ownerId);
}

int TFram_MemberEnroll::CaptureEnroll(int, QWidget *parent)
{
    // The member's own id: a new member gets his at PrepareSave, after
    // which further captures are his.
    int enrollId = 0;
    // 0 stands for no capture, which EnrollRegisterClick relies on when it tests the id.
    return RegisterFinger(MemberEnrollType, m_ownerId, enrollId, parent) ? enrollId : 0;
}

void TFram_MemberEnroll::SetPending(int enrollId, bool pending)
{
    if (pending)
        m_pending.insert(enrollId);
    else
        m_pending.remove(enrollId);
}

QList<int> TFram_MemberEnroll::PendingEnrolls() const
{
    QList<int> list(m_pending.begin(), m_pending.end());
    std::sort(list.begin(), list.end());
    return list;
}

void TFram_MemberEnroll::Reset(int memberId)
{
    // Without permission the frame stays inactive, and the methods that test m_active do nothing.
    if (!m_canUseEnroll || !m_canUseEnroll())
        return;
    // Owner 0 stands for a member not saved yet; PrepareSave tests for it.
    m_ownerId = memberId;
    m_active = true;
    m_frame->Bind(memberId);
    m_frame->SetButtonsEnabled(!m_readOnly);
}

void TFram_MemberEnroll::LoadFingers()
{
    if (!m_active)
        return;
    m_frame->Bind(m_ownerId);
    m_frame->SetButtonsEnabled(!m_readOnly);
}

void TFram_MemberEnroll::SetFingerChecked(int finger, bool checked)
{
    if (!m_active)
        return;
    m_frame->SetFingerChecked(finger, checked);
}

void TFram_MemberEnroll::EnrollRegisterClick(int finger)
{
    if (!m_active || finger <= 0)
        return;
    // The rows change only after a capture that gave an id, so a cancelled one leaves the earlier
    // finger in place.
    if (const int enrollId = m_frame->Capture(finger))
        OnEnrolled(m_ownerId, enrollId, finger);
}

void TFram_MemberEnroll::OnEnrolled(int ownerId, int enrollId, int finger)
{
    if (!m_active)
        return;
    // The finger's earlier row is marked, not removed; PurgeDeleted or PrepareSave drops it later.
    // If finger 5 has enrolment 88 and is captured again as 91, the row of 88 becomes
    // StateReplaced and a row for 91 is added.
    for (m_rows.first(); !m_rows.eof(); m_rows.next()) {
        if (m_rows.asInteger(QStringLiteral("EnrollNO")) == finger && m_rows.asInteger(QStringLiteral("State")) != StateReplaced) {
            m_rows.edit();
            m_rows.setValue(QStringLiteral("State"), int(StateReplaced));
            m_rows.post();
        }
    }
    // ID 0 marks a row not stored yet, which is how CancelNew recognises it.
    m_rows.appendRecord({0, ownerId, enrollId, finger, int(StateNew)});
}

bool TFram_MemberEnroll::HasFinger() const
{
    if (!m_active)
        return false;
    // Only these three boxes count; a tick on another finger does not make the answer true.
    for (const int finger : {2, 5, 7})
        if (m_frame->FingerBox(finger)->isChecked())
            return true;
    return false;
}

void TFram_MemberEnroll::visitRows(const std::function<bool()> &keep)
{
    // By position, so that each row is seen once: dropping the last row
    // leaves the cursor on the one before it.
    int row = 0;
    // After a removal the same position holds the next row: dropping B from A, B, C leaves row at
    // 1, now C. `keep` must not move the cursor, since remove acts on the current row.
    while (row < m_rows.rowCount()) {
        m_rows.moveTo(row);
        if (keep())
            ++row;
        else
            m_rows.remove();
    }
}

void TFram_MemberEnroll::PurgeDeleted()
{
    if (!m_active)
        return;
    visitRows([this] {
        // Returning before the id leaves m_pending is deliberate in effect: a pending enrolment
        // that was replaced is still deleted with the frame, while those of the kept rows are
        // spared.
        if (m_rows.asInteger(QStringLiteral("State")) == StateReplaced)
            return false;
        m_pending.remove(m_rows.asInteger(QStringLiteral("EnrollID")));
        return true;
    });
}

void TFram_MemberEnroll::PrepareSave(int memberId)
{
    if (!m_active)
        return;
    if (memberId < 1)
        throw Exception(QStringLiteral("顾客不存在"));
    visitRows([this, memberId] {
        if (m_rows.asInteger(QStringLiteral("State")) == StateReplaced)
            return false;
        const int enrollId = m_rows.asInteger(QStringLiteral("EnrollID"));
        // Fingers captured before the member had an id are assigned to him now; with a known owner
        // the captures already carry his id.
        if (m_ownerId == 0) {
            AssignEnroll(enrollId, memberId);
            m_rows.edit();
            m_rows.setValue(QStringLiteral("MemberID"), memberId);
            m_rows.post();
        }
        // Done after AssignEnroll, so that if the assignment throws, the id is still pending and
        // gets cleaned up by the destructor.
        m_pending.remove(enrollId);
        return true;
    });
    // Set only after all rows are visited, because the test for owner 0 above must hold for each
    // of them.
    m_ownerId = memberId;
}

void TFram_MemberEnroll::CancelNew()
{
    if (!m_active)
        return;
    visitRows([this] {
        // The new row goes but its id stays pending, so the destructor deletes the enrolment;
        // stored rows remain.
        if (m_rows.asInteger(QStringLiteral("ID")) <= 0)
            return false;
        m_pending.remove(m_rows.asInteger(QStringLiteral("EnrollID")));
        return true;
    });
}

void TFram_MemberEnroll::SetReadOnly(bool readOnly)
{
    if (!m_active)
        return;
    // Remembered because Reset and LoadFingers set the buttons by it again after binding.
    m_readOnly = readOnly;
    m_frame->SetBoxesEnabled(!readOnly);
    m_frame->SetButtonsEnabled(!readOnly);
}

bool TFram_MemberEnroll::DeleteMemberEnroll(FingerprintEnroll &enroll, int memberId)
{
    // Works without a frame and passes the member's id, where the destructor passes single
    // enrolment ids.
    enroll.DeleteEnroll(MemberEnrollType, memberId);
    return true;
}

} // namespace quellix
