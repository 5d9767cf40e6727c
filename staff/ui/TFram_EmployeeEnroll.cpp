#include "TFram_EmployeeEnroll.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/ui/Tfm_EnrollRegister.h"
#include "platform/FingerprintEnroll.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>

namespace quellix {

namespace {

constexpr int kEmployeeFingers[] = {2, 5, 7};

} // namespace

TFram_EmployeeEnroll::TFram_EmployeeEnroll(FingerprintEnroll &enroll, EmployeeEnrollStore &store,
                                           std::function<bool()> canUseEnroll, QWidget *parent)
    : QWidget(parent), m_enroll(enroll), m_store(store), m_canUseEnroll(std::move(canUseEnroll))
{
    setObjectName(QStringLiteral("Fram_EmployeeEnroll"));
    RegisterFinger = [&enroll](int type, int owner, int &id, QWidget *p) {
        return Tfm_EnrollRegister::Execute(enroll, type, owner, id, p);
    };
    const QStringList captions = {QStringLiteral("右手食指指纹"), QStringLiteral("右手小指指纹"), QStringLiteral("左手食指指纹")};
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        const int finger = kEmployeeFingers[i];
        auto *box = new QCheckBox(captions[i], this);
        box->setObjectName(QStringLiteral("chkFinger%1").arg(finger));
        // The boxes only show which fingers are enrolled.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        auto *button = new QPushButton(QStringLiteral("采集指纹"), this);
        button->setObjectName(QStringLiteral("btnEnroll%1").arg(finger));
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, [this, finger] {
            try {
                EnrollRegisterClick(finger);
            } catch (const Exception &e) {
                MessageService::warning(e.message(), MessageService::hintCaption(), this);
            }
        });
        layout->addWidget(box, 0, 2 * i);
        layout->addWidget(button, 0, 2 * i + 1);
        m_boxes << box;
        m_buttons << button;
    }
}

TFram_EmployeeEnroll::~TFram_EmployeeEnroll()
{
    for (const int id : PendingEnrolls())
        m_enroll.DeleteEnrollQuiet(EmployeeEnrollType, id);
}

int TFram_EmployeeEnroll::fingerIndex(int finger) const
{
    const auto *it = std::find(std::begin(kEmployeeFingers), std::end(kEmployeeFingers), finger);
    return it == std::end(kEmployeeFingers) ? -1 : int(it - std::begin(kEmployeeFingers));
}

QCheckBox *TFram_EmployeeEnroll::FingerBox(int finger) const
{
    const int i = fingerIndex(finger);
    return i < 0 ? nullptr : m_boxes[i];
}

QPushButton *TFram_EmployeeEnroll::FingerButton(int finger) const
{
    const int i = fingerIndex(finger);
    return i < 0 ? nullptr : m_buttons[i];
}

QList<int> TFram_EmployeeEnroll::PendingEnrolls() const
{
    QList<int> list(m_pending.begin(), m_pending.end());
    std::sort(list.begin(), list.end());
    return list;
}

void TFram_EmployeeEnroll::showFingers()
{
    for (QCheckBox *box : m_boxes)
        box->setChecked(false);
    for (const Entry &e : m_entries)
        if (e.state != StateReplaced)
            if (QCheckBox *box = FingerBox(e.row.enrollNo))
                box->setChecked(true);
}

void TFram_EmployeeEnroll::Bind(int employeeId)
{
    if (!m_canUseEnroll || !m_canUseEnroll())
        return;
    m_employeeId = employeeId;
    for (QPushButton *button : m_buttons)
        button->setEnabled(true);
    m_entries.clear();
    for (const EmployeeEnrollStore::Row &r : m_store.Load(employeeId)) {
        m_entries << Entry{r, StateStored};
        m_pending.insert(r.enrollId);
    }
    m_active = true;
    showFingers();
}

void TFram_EmployeeEnroll::EnrollRegisterClick(int finger)
{
    if (!m_active || fingerIndex(finger) < 0)
        return;
    int enrollId = 0;
    if (!RegisterFinger(EmployeeEnrollType, m_employeeId, enrollId, window()) || enrollId == 0)
        return;
    m_pending.insert(enrollId);
    for (Entry &e : m_entries)
        if (e.row.enrollNo == finger)
            e.state = StateReplaced;
    m_entries << Entry{{0, m_employeeId, enrollId, finger}, StateNew};
    showFingers();
}

void TFram_EmployeeEnroll::Save(int employeeId)
{
    if (!m_active)
        return;
    if (employeeId < 1)
        throw Exception(QStringLiteral("员工不存在"));
    QList<Entry> kept;
    for (const Entry &e : m_entries)
        if (e.state != StateReplaced)
            kept << e;
    // A new employee's captures were made for owner 0: they are his now.
    if (m_employeeId == 0)
        for (Entry &e : kept) {
            m_enroll.AssignEnroll(EmployeeEnrollType, e.row.enrollId, employeeId);
            e.row.employeeId = employeeId;
        }
    QList<int> keep;
    QList<EmployeeEnrollStore::Row> added;
    for (const Entry &e : kept) {
        if (e.row.id > 0)
            keep << e.row.id;
        else
            added << e.row;
    }
    m_store.Replace(employeeId, keep, added);
    // Only once the rows are written do the kept templates leave the pending
    // list: a failed write leaves them to be deleted with the frame instead
    // of orphaned. The replaced ones stay pending and go with the frame.
    for (const Entry &e : kept)
        m_pending.remove(e.row.enrollId);
    // The stored fingers are shown again but not made pending: a template
    // just saved must survive the editor closing.
    m_employeeId = employeeId;
    m_entries.clear();
    for (const EmployeeEnrollStore::Row &r : m_store.Load(employeeId))
        m_entries << Entry{r, StateStored};
    showFingers();
}

void TFram_EmployeeEnroll::Discard()
{
    if (!m_active)
        return;
    QList<Entry> stored;
    for (Entry e : m_entries)
        if (e.row.id > 0) {
            m_pending.remove(e.row.enrollId);
            e.state = StateStored;
            stored << e;
        }
    m_entries = stored;
    showFingers();
}

bool TFram_EmployeeEnroll::DeleteEmployeeEnroll(FingerprintEnroll &enroll, EmployeeEnrollStore &store, int employeeId)
{
    enroll.DeleteEnroll(EmployeeEnrollType, employeeId);
    store.DeleteAll(employeeId);
    return true;
}

} // namespace quellix
