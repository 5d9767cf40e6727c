#include "TFram_MemberEnroll.h"

#include "Tfm_EnrollRegister.h"
#include "core/tools/Exceptions.h"
#include "platform/FingerprintEnroll.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>

namespace quellix {
namespace {

constexpr int kMemberFingers[] = {2, 5, 7};

} // namespace

TFram_MemberEnroll::TFram_MemberEnroll(FingerprintEnroll &enroll, std::function<bool()> canUseEnroll, QWidget *parent)
    : QWidget(parent), m_enroll(enroll), m_canUseEnroll(std::move(canUseEnroll))
{
    setObjectName(QStringLiteral("Fram_MemberEnroll"));
    RegisterFinger = [&enroll](int type, int owner, int &id, QWidget *p) {
        return Tfm_EnrollRegister::Execute(enroll, type, owner, id, p);
    };
    m_rows.addField(QStringLiteral("ID"), FieldType::Integer);
    m_rows.addField(QStringLiteral("MemberID"), FieldType::Integer);
    m_rows.addField(QStringLiteral("EnrollID"), FieldType::Integer);
    m_rows.addField(QStringLiteral("EnrollNO"), FieldType::Integer);
    m_rows.addField(QStringLiteral("State"), FieldType::Integer);
    m_rows.open();

    const QStringList captions = {QStringLiteral("右手食指指纹"), QStringLiteral("右手小指指纹"), QStringLiteral("左手食指指纹")};
    auto *layout = new QGridLayout(this);
    for (int i = 0; i < 3; ++i) {
        const int finger = kMemberFingers[i];
        auto *box = new QCheckBox(captions[i], this);
        box->setObjectName(QStringLiteral("chkFinger%1").arg(finger));
        // The boxes only show which fingers are enrolled.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        auto *button = new QPushButton(QStringLiteral("采集指纹"), this);
        button->setObjectName(QStringLiteral("btnEnroll%1").arg(finger));
        button->setProperty("tag", finger);
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, [this, finger] { EnrollRegisterClick(finger); });
        layout->addWidget(box, i, 0);
        layout->addWidget(button, i, 1);
        m_boxes << box;
        m_buttons << button;
    }
}

TFram_MemberEnroll::~TFram_MemberEnroll()
{
    for (const int id : PendingEnrolls())
        m_enroll.DeleteEnrollQuiet(MemberEnrollType, id);
}

int TFram_MemberEnroll::fingerIndex(int finger) const
{
    const auto *it = std::find(std::begin(kMemberFingers), std::end(kMemberFingers), finger);
    return it == std::end(kMemberFingers) ? -1 : int(it - std::begin(kMemberFingers));
}

QCheckBox *TFram_MemberEnroll::FingerBox(int finger) const
{
    const int i = fingerIndex(finger);
    return i < 0 ? nullptr : m_boxes[i];
}

QPushButton *TFram_MemberEnroll::FingerButton(int finger) const
{
    const int i = fingerIndex(finger);
    return i < 0 ? nullptr : m_buttons[i];
}

QList<int> TFram_MemberEnroll::PendingEnrolls() const
{
    QList<int> list(m_pending.begin(), m_pending.end());
    std::sort(list.begin(), list.end());
    return list;
}

void TFram_MemberEnroll::Reset(int memberId)
{
    if (!m_canUseEnroll || !m_canUseEnroll())
        return;
    m_ownerId = memberId;
    for (QCheckBox *box : m_boxes)
        box->setChecked(false);
    for (QPushButton *button : m_buttons)
        button->setEnabled(!m_readOnly);
    m_active = true;
    LoadFingers();
}

void TFram_MemberEnroll::LoadFingers()
{
    if (!m_active)
        return;
    for (m_rows.first(); !m_rows.eof(); m_rows.next()) {
        m_pending.insert(m_rows.asInteger(QStringLiteral("EnrollID")));
        SetFingerChecked(m_rows.asInteger(QStringLiteral("EnrollNO")), true);
    }
}

void TFram_MemberEnroll::SetFingerChecked(int finger, bool checked)
{
    if (!m_active)
        return;
    if (QCheckBox *box = FingerBox(finger))
        box->setChecked(checked);
}

void TFram_MemberEnroll::EnrollRegisterClick(int finger)
{
    if (!m_active || finger <= 0)
        return;
    int enrollId = 0;
    if (!RegisterFinger(MemberEnrollType, m_ownerId, enrollId, this))
        return;
    m_pending.insert(enrollId);
    OnEnrolled(m_ownerId, enrollId, finger);
    SetFingerChecked(finger, true);
}

void TFram_MemberEnroll::OnEnrolled(int ownerId, int enrollId, int finger)
{
    if (!m_active)
        return;
    for (m_rows.first(); !m_rows.eof(); m_rows.next()) {
        if (m_rows.asInteger(QStringLiteral("EnrollNO")) == finger && m_rows.asInteger(QStringLiteral("State")) != StateReplaced) {
            m_rows.edit();
            m_rows.setValue(QStringLiteral("State"), int(StateReplaced));
            m_rows.post();
        }
    }
    m_rows.appendRecord({0, ownerId, enrollId, finger, int(StateNew)});
}

bool TFram_MemberEnroll::HasFinger() const
{
    return m_active && std::any_of(m_boxes.begin(), m_boxes.end(), [](const QCheckBox *b) { return b->isChecked(); });
}

void TFram_MemberEnroll::visitRows(const std::function<bool()> &keep)
{
    // By position, so that each row is seen once: dropping the last row
    // leaves the cursor on the one before it.
    int row = 0;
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
        if (m_ownerId == 0) {
            m_enroll.AssignEnroll(MemberEnrollType, enrollId, memberId);
            m_rows.edit();
            m_rows.setValue(QStringLiteral("MemberID"), memberId);
            m_rows.post();
        }
        m_pending.remove(enrollId);
        return true;
    });
    m_ownerId = memberId;
}

void TFram_MemberEnroll::CancelNew()
{
    if (!m_active)
        return;
    visitRows([this] {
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
    m_readOnly = readOnly;
    for (QCheckBox *box : m_boxes)
        box->setEnabled(!readOnly);
    for (QPushButton *button : m_buttons)
        button->setEnabled(!readOnly);
}

bool TFram_MemberEnroll::DeleteMemberEnroll(FingerprintEnroll &enroll, int memberId)
{
    enroll.DeleteEnroll(MemberEnrollType, memberId);
    return true;
}

} // namespace quellix
