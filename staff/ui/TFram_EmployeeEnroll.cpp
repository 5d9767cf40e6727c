/*
 * Joins the shared finger frame to the fingerprint module and the employee's stored rows.
 * Capturing, saving and discarding are passed to the frame, which reaches the store and the module
 * through the IFingerEnrollOwner methods implemented here. m_pending holds the template ids the
 * destructor deletes from the module, so an id that is to survive has to be taken out with
 * SetPending before the widget goes.
 */
#include "TFram_EmployeeEnroll.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/ui/Tfm_EnrollRegister.h"
#include "platform/FingerprintEnroll.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quellix {

TFram_EmployeeEnroll::TFram_EmployeeEnroll(FingerprintEnroll &enroll, EmployeeEnrollStore &store,
                                           std::function<bool()> canUseEnroll, QWidget *parent)
    : QWidget(parent), m_enroll(enroll), m_store(store), m_canUseEnroll(std::move(canUseEnroll))
{
    setObjectName(QStringLiteral("Fram_EmployeeEnroll"));
    RegisterFinger = [&enroll](int type, int owner, int &id, QWidget *p) {
        return Tfm_EnrollRegister::Execute(enroll, type, owner, id, p);
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new FingerEnrollFrame(*this, FingerEnrollFrame::Arrange::Row, this);
    layout->addWidget(m_frame);
    connect(m_frame, &FingerEnrollFrame::fingerClicked, this, [this](int finger) {
        // An exception must not leave a slot into Qt's event loop, so it ends here as a warning.
        try {
            EnrollRegisterClick(finger);
        } catch (const Exception &e) {
            MessageService::warning(e.message(), MessageService::hintCaption(), this);
        }
    });
}

TFram_EmployeeEnroll::~TFram_EmployeeEnroll()
{
    for (const int id : PendingEnrolls())
        m_enroll.DeleteEnrollQuiet(EmployeeEnrollType, id);
}

QCheckBox *TFram_EmployeeEnroll::FingerBox(int finger) const
{
    return m_frame->FingerBox(finger);
}

QPushButton *TFram_EmployeeEnroll::FingerButton(int finger) const
{
    return m_frame->FingerButton(finger);
}

QList<int> TFram_EmployeeEnroll::PendingEnrolls() const
{
    // Sorted because a QSet has no fixed order; being a copy, the list is also unaffected by later
    // changes to the set.
    QList<int> list(m_pending.begin(), m_pending.end());
    std::sort(list.begin(), list.end());
    return list;
}

QList<TFram_EmployeeEnroll::Entry> TFram_EmployeeEnroll::Entries() const
{
    QList<Entry> entries;
    for (const FingerEnrollFrame::Entry &e : m_frame->Entries())
        entries << Entry{{e.row.id, e.row.ownerId, e.row.enrollId, e.row.enrollNo}, e.state};
    return entries;
}

QList<FingerEnrollRow> TFram_EmployeeEnroll::LoadEnrolls(int ownerId)
{
    QList<FingerEnrollRow> rows;
    // The initialisers are positional: employeeId goes into the place of the owner id, so a change
    // of member order in either struct changes the mapping.
    for (const EmployeeEnrollStore::Row &r : m_store.Load(ownerId))
        rows << FingerEnrollRow{r.id, r.employeeId, r.enrollId, r.enrollNo};
    return rows;
}

void TFram_EmployeeEnroll::ReplaceEnrolls(int ownerId, const QList<int> &keepIds, const QList<FingerEnrollRow> &added)
{
    QList<EmployeeEnrollStore::Row> rows;
    for (const FingerEnrollRow &r : added)
        rows << EmployeeEnrollStore::Row{r.id, r.ownerId, r.enrollId, r.enrollNo};
    m_store.Replace(ownerId, keepIds, rows);
}

void TFram_EmployeeEnroll::AssignEnroll(int enrollId, int ownerId)
{
    m_enroll.AssignEnroll(EmployeeEnrollType, enrollId, ownerId);
}

int TFram_EmployeeEnroll::CaptureEnroll(int ownerId, QWidget *parent)
{
    int enrollId = 0;
    // A capture that does not succeed gives 0, so 0 cannot stand for a template.
    return RegisterFinger(EmployeeEnrollType, ownerId, enrollId, parent) ? enrollId : 0;
}

void TFram_EmployeeEnroll::SetPending(int enrollId, bool pending)
{
    if (pending)
        m_pending.insert(enrollId);
    else
        m_pending.remove(enrollId);
}

void TFram_EmployeeEnroll::Bind(int employeeId)
{
    // An empty function counts as enrolment switched off, and the frame is then not bound to the
    // employee.
    if (!m_canUseEnroll || !m_canUseEnroll())
        return;
    m_frame->Bind(employeeId);
}

void TFram_EmployeeEnroll::EnrollRegisterClick(int finger)
{
    m_frame->Capture(finger);
}

void TFram_EmployeeEnroll::Save(int employeeId)
{
    // An inactive frame is passed over before the id is checked, so saving without enrolment
    // raises nothing even for id 0.
    if (!m_frame->Active())
        return;
    if (employeeId < 1)
        throw Exception(QStringLiteral("员工不存在"));
    m_frame->Save(employeeId);
}

void TFram_EmployeeEnroll::Discard()
{
    m_frame->Discard();
}

bool TFram_EmployeeEnroll::DeleteEmployeeEnroll(FingerprintEnroll &enroll, EmployeeEnrollStore &store, int employeeId)
{
    // The module goes first: if it throws, the stored rows stay and the deletion can be tried
    // again.
    enroll.DeleteEnroll(EmployeeEnrollType, employeeId);
    store.DeleteAll(employeeId);
    return true;
}

} // namespace quellix
