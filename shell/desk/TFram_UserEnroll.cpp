#include "TFram_UserEnroll.h"

#include "IUserEnrollment.h"
#include "core/widgets/HandlerGuard.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QWidget>

namespace quellix {

namespace {

constexpr int kUserKind = 1;

struct Finger
{
    int number;
    const char *caption;
};
const Finger kFingers[] = {{2, "右手食指指纹"}, {5, "右手小指指纹"}, {7, "左手食指指纹"}};

} // namespace

TFram_UserEnroll::TFram_UserEnroll(TDMSys &sys, IUserEnrollment &enrollment, QWidget *parent)
    : QWidget(parent), m_sys(sys), m_enrollment(enrollment)
{
    auto *grid = new QGridLayout(this);
    auto *boxes = new QWidget(this);
    auto *boxLayout = new QGridLayout(boxes);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const Finger &f : kFingers) {
        auto *box = new QCheckBox(QString::fromUtf8(f.caption), boxes);
        auto *button = new QPushButton(QStringLiteral("采集指纹"), this);
        button->setProperty("finger", f.number);
        button->setEnabled(false);
        boxLayout->addWidget(box, row, 0);
        grid->addWidget(button, row, 1);
        m_boxes << box;
        m_buttons << button;
        const int finger = f.number;
        connect(button, &QPushButton::clicked, this, [this, finger] {
            HandlerGuard::Run(&m_sys, [this, finger] { Capture(finger); });
        });
        ++row;
    }
    // The boxes only show which fingers are enrolled.
    boxes->setEnabled(false);
    grid->addWidget(boxes, 0, 0, row, 1);
    m_enrollment.BeginEnrollSession(kUserKind);
}

TFram_UserEnroll::~TFram_UserEnroll()
{
    try {
        m_enrollment.EndEnrollSession();
    } catch (const Exception &e) {
        HandlerGuard::LogFailure(m_sys, QStringLiteral("结束指纹登记"), e);
    }
}

QCheckBox *TFram_UserEnroll::FingerBox(int finger) const
{
    for (int i = 0; i < 3; ++i)
        if (kFingers[i].number == finger)
            return m_boxes.at(i);
    return nullptr;
}

QPushButton *TFram_UserEnroll::FingerButton(int finger) const
{
    for (int i = 0; i < 3; ++i)
        if (kFingers[i].number == finger)
            return m_buttons.at(i);
    return nullptr;
}

void TFram_UserEnroll::LoadUser(int userId)
{
    if (!m_sys.CanUseEnroll())
        return;
    m_userId = userId;
    for (QCheckBox *b : m_boxes)
        b->setChecked(false);
    for (QPushButton *b : m_buttons)
        b->setEnabled(true);
    m_entries.clear();
    for (const TDM_UserEnroll::Row &r : TDM_UserEnroll(m_sys.ADOConnSQL()).Load(userId)) {
        m_entries << Entry{r, 0};
        m_enrollment.AddPendingEnroll(r.enrollId);
        if (QCheckBox *b = FingerBox(r.enrollNo))
            b->setChecked(true);
    }
    m_active = true;
}

void TFram_UserEnroll::Capture(int finger)
{
    if (!m_active)
        return;
    m_finger = finger;
    const int enrollId = m_enrollment.CaptureEnroll(kUserKind, m_userId, window());
    if (enrollId == 0)
        return;
    m_enrollment.AddPendingEnroll(enrollId);
    AddEnrolment(finger, enrollId);
    if (QCheckBox *b = FingerBox(finger))
        b->setChecked(true);
}

void TFram_UserEnroll::AddEnrolment(int finger, int enrollId)
{
    for (Entry &e : m_entries)
        if (e.row.enrollNo == finger && e.state != 3)
            e.state = 3;
    m_entries << Entry{{0, m_userId, enrollId, finger}, 1};
}

void TFram_UserEnroll::SaveEnrolments(int userId)
{
    if (!m_active)
        return;
    if (userId < 1)
        throw Exception(QStringLiteral("用户不存在"));
    QList<Entry> kept;
    for (const Entry &e : m_entries)
        if (e.state != 3)
            kept << e;
    // A user not stored when the dialog opened gets his enrolments now.
    if (m_userId == 0)
        for (Entry &e : kept) {
            m_enrollment.AssignEnroll(kUserKind, e.row.enrollId, userId);
            e.row.userId = userId;
        }
    QList<int> keep;
    QList<TDM_UserEnroll::Row> added;
    for (const Entry &e : kept) {
        if (e.row.id > 0)
            keep << e.row.id;
        else
            added << e.row;
    }
    TDM_UserEnroll(m_sys.ADOConnSQL()).Replace(userId, keep, added);
    // Only once the rows are written do the kept enrolments leave the
    // pending list: a failed write leaves them to be deleted with the
    // session instead of orphaned.
    for (const Entry &e : kept)
        m_enrollment.RemovePendingEnroll(e.row.enrollId);
    m_entries.clear();
    for (const TDM_UserEnroll::Row &r : TDM_UserEnroll(m_sys.ADOConnSQL()).Load(userId))
        m_entries << Entry{r, 0};
    m_userId = userId;
}

void TFram_UserEnroll::DiscardNew()
{
    if (!m_active)
        return;
    QList<Entry> stored;
    for (const Entry &e : m_entries)
        if (e.row.id > 0) {
            stored << e;
            m_enrollment.RemovePendingEnroll(e.row.enrollId);
        }
    m_entries = stored;
}

} // namespace quellix
