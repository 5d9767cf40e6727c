/*
 * Joins the finger frame to its two stores: the UserEnroll rows and the fingerprint module. It
 * hands itself to FingerEnrollFrame as owner, and the private overrides translate that frame's
 * requests into calls on m_rows and m_enrollment. An enrolment session opens in the constructor
 * and closes in the destructor, so it spans the widget's whole life.
 */
#include "TFram_UserEnroll.h"

#include "IUserEnrollment.h"
#include "core/widgets/HandlerGuard.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Passed with each session, assignment and capture call to the module, so these must agree on it.
constexpr int kUserKind = 1;

} // namespace

TFram_UserEnroll::TFram_UserEnroll(TDMSys &sys, IUserEnrollment &enrollment, TDM_UserEnroll &rows, QWidget *parent)
    : QWidget(parent), m_sys(sys), m_enrollment(enrollment), m_rows(rows)
{
    auto *layout = new QVBoxLayout(this);
    m_frame = new FingerEnrollFrame(*this, FingerEnrollFrame::Arrange::Column, this);
    layout->addWidget(m_frame);
    connect(m_frame, &FingerEnrollFrame::fingerClicked, this, [this](int finger) {
        // The guard takes in what Capture throws, so that no exception travels through Qt's signal
        // delivery.
        HandlerGuard::Run(&m_sys, [this, finger] { Capture(finger); });
    });
    m_enrollment.BeginEnrollSession(kUserKind);
}

TFram_UserEnroll::~TFram_UserEnroll()
{
    // An exception leaving a destructor ends the program, so a failure to close the session is
    // only logged.
    try {
        m_enrollment.EndEnrollSession();
    } catch (const Exception &e) {
        HandlerGuard::LogFailure(m_sys, QStringLiteral("结束指纹登记"), e);
    }
}

QCheckBox *TFram_UserEnroll::FingerBox(int finger) const
{
    return m_frame->FingerBox(finger);
}

QPushButton *TFram_UserEnroll::FingerButton(int finger) const
{
    return m_frame->FingerButton(finger);
}

QList<TFram_UserEnroll::Entry> TFram_UserEnroll::Entries() const
{
    QList<Entry> entries;
    for (const FingerEnrollFrame::Entry &e : m_frame->Entries())
        entries << Entry{{e.row.id, e.row.ownerId, e.row.enrollId, e.row.enrollNo}, e.state};
    return entries;
}

// The two row types differ only in naming the user: userId here is ownerId in the frame. Both are
// filled by position, so the field order matters.
QList<FingerEnrollRow> TFram_UserEnroll::LoadEnrolls(int ownerId)
{
    QList<FingerEnrollRow> rows;
    for (const TDM_UserEnroll::Row &r : m_rows.Load(ownerId))
        rows << FingerEnrollRow{r.id, r.userId, r.enrollId, r.enrollNo};
    return rows;
}

void TFram_UserEnroll::ReplaceEnrolls(int ownerId, const QList<int> &keepIds, const QList<FingerEnrollRow> &added)
{
    QList<TDM_UserEnroll::Row> rows;
    for (const FingerEnrollRow &r : added)
        rows << TDM_UserEnroll::Row{r.id, r.ownerId, r.enrollId, r.enrollNo};
    m_rows.Replace(ownerId, keepIds, rows);
}

void TFram_UserEnroll::AssignEnroll(int enrollId, int ownerId)
{
    m_enrollment.AssignEnroll(kUserKind, enrollId, ownerId);
}

int TFram_UserEnroll::CaptureEnroll(int ownerId, QWidget *parent)
{
    return m_enrollment.CaptureEnroll(kUserKind, ownerId, parent);
}

void TFram_UserEnroll::SetPending(int enrollId, bool pending)
{
    if (pending)
        m_enrollment.AddPendingEnroll(enrollId);
    else
        m_enrollment.RemovePendingEnroll(enrollId);
}

void TFram_UserEnroll::LoadUser(int userId)
{
    // Without the right to use enrolment the frame is never bound to a user.
    if (!m_sys.CanUseEnroll())
        return;
    m_frame->Bind(userId);
}

void TFram_UserEnroll::Capture(int finger)
{
    m_frame->Capture(finger);
}

void TFram_UserEnroll::SaveEnrolments(int userId)
{
    // This test comes first, so a dialog without active enrolment can save even with a user id
    // below 1; the id is checked only when there is a frame to save.
    if (!m_frame->Active())
        return;
    if (userId < 1)
        throw Exception(QStringLiteral("用户不存在"));
    m_frame->Save(userId);
}

void TFram_UserEnroll::DiscardNew()
{
    m_frame->Discard();
}

} // namespace quellix
