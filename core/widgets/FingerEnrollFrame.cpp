/*
 * Keeps an editor's working list of fingerprints in step with three check boxes and with the
 * owner's stored rows. Bind loads the rows and opens the session, Capture appends a new entry and
 * marks the finger's earlier ones replaced, and Save or Discard settles the list; before the first
 * Bind, Capture, Save and Discard do nothing. Templates loaded by Bind or captured are reported as
 * pending, and Save or Discard releases those that stay.
 */
#include "FingerEnrollFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>

namespace quellix {

namespace {

// The captions and the lists of boxes and buttons follow this order, so fingerIndex serves as the
// index into both lists.
constexpr int kFingers[] = {2, 5, 7};

int fingerIndex(int finger)
{
    const auto *it = std::find(std::begin(kFingers), std::end(kFingers), finger);
    return it == std::end(kFingers) ? -1 : int(it - std::begin(kFingers));
}

} // namespace

FingerEnrollFrame::FingerEnrollFrame(IFingerEnrollOwner &owner, Arrange arrange, QWidget *parent)
    : QWidget(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("FingerEnrollFrame"));
    const QStringList captions = {QStringLiteral("右手食指指纹"), QStringLiteral("右手小指指纹"), QStringLiteral("左手食指指纹")};
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        const int finger = kFingers[i];
        auto *box = new QCheckBox(captions[i], this);
        box->setObjectName(QStringLiteral("chkFinger%1").arg(finger));
        // The boxes only show which fingers are enrolled.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        auto *button = new QPushButton(QStringLiteral("采集指纹"), this);
        button->setObjectName(QStringLiteral("btnEnroll%1").arg(finger));
        button->setProperty("finger", finger);
        // Off until Bind, since Capture returns 0 before then.
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, [this, finger] { emit fingerClicked(finger); });
        if (arrange == Arrange::Row) {
            layout->addWidget(box, 0, 2 * i);
            layout->addWidget(button, 0, 2 * i + 1);
        } else {
            layout->addWidget(box, i, 0);
            layout->addWidget(button, i, 1);
        }
        m_boxes << box;
        m_buttons << button;
    }
}

bool FingerEnrollFrame::IsFinger(int finger)
{
    return fingerIndex(finger) >= 0;
}

QCheckBox *FingerEnrollFrame::FingerBox(int finger) const
{
    const int i = fingerIndex(finger);
    return i < 0 ? nullptr : m_boxes[i];
}

QPushButton *FingerEnrollFrame::FingerButton(int finger) const
{
    const int i = fingerIndex(finger);
    return i < 0 ? nullptr : m_buttons[i];
}

void FingerEnrollFrame::SetFingerChecked(int finger, bool checked)
{
    // A stored row with another finger number finds no box and is skipped here.
    if (QCheckBox *box = FingerBox(finger))
        box->setChecked(checked);
}

void FingerEnrollFrame::SetButtonsEnabled(bool enabled)
{
    for (QPushButton *button : m_buttons)
        button->setEnabled(enabled);
}

void FingerEnrollFrame::SetBoxesEnabled(bool enabled)
{
    for (QCheckBox *box : m_boxes)
        box->setEnabled(enabled);
}

void FingerEnrollFrame::showFingers()
{
    // Cleared first, as a finger whose entries are gone has nothing left in the list to uncheck
    // it.
    for (QCheckBox *box : m_boxes)
        box->setChecked(false);
    for (const Entry &e : m_entries)
        if (e.state != StateReplaced)
            SetFingerChecked(e.row.enrollNo, true);
}

void FingerEnrollFrame::Bind(int ownerId)
{
    m_ownerId = ownerId;
    SetButtonsEnabled(true);
    m_entries.clear();
    for (const FingerEnrollRow &r : m_owner.LoadEnrolls(ownerId)) {
        m_entries << Entry{r, StateStored};
        m_owner.SetPending(r.enrollId, true);
    }
    m_active = true;
    showFingers();
}

int FingerEnrollFrame::Capture(int finger)
{
    if (!m_active || !IsFinger(finger))
        return 0;
    const int enrollId = m_owner.CaptureEnroll(m_ownerId, window());
    if (enrollId == 0)
        return 0;
    m_owner.SetPending(enrollId, true);
    // Marked before the new entry is appended, or it would replace itself. A second capture of one
    // finger also marks the first: stored row 12 and capture A both end as replaced, and only
    // capture B is kept.
    for (Entry &e : m_entries)
        if (e.row.enrollNo == finger)
            e.state = StateReplaced;
    m_entries << Entry{{0, m_ownerId, enrollId, finger}, StateNew};
    showFingers();
    return enrollId;
}

void FingerEnrollFrame::Save(int ownerId)
{
    if (!m_active)
        return;
    QList<Entry> kept;
    for (const Entry &e : m_entries)
        if (e.state != StateReplaced)
            kept << e;
    // A new owner's captures were made for owner 0: they are his now.
    if (m_ownerId == 0)
        for (Entry &e : kept) {
            m_owner.AssignEnroll(e.row.enrollId, ownerId);
            e.row.ownerId = ownerId;
        }
    QList<int> keep;
    QList<FingerEnrollRow> added;
    for (const Entry &e : kept) {
        // Id 0 means not yet written. A replaced stored row is in neither list, which is how
        // ReplaceEnrolls comes to drop it.
        if (e.row.id > 0)
            keep << e.row.id;
        else
            added << e.row;
    }
    m_owner.ReplaceEnrolls(ownerId, keep, added);
    // Only once the rows are written do the kept templates leave the pending
    // list: a failed write leaves them to be deleted with the editor instead
    // of orphaned. The replaced ones stay pending and go with the editor.
    for (const Entry &e : kept)
        m_owner.SetPending(e.row.enrollId, false);
    // The stored fingers are shown again but not made pending: a template
    // just saved must survive the editor closing.
    m_ownerId = ownerId;
    m_entries.clear();
    // Read again so that the new rows carry their ids: with id 0 left in the list, a second Save
    // would add them once more.
    for (const FingerEnrollRow &r : m_owner.LoadEnrolls(ownerId))
        m_entries << Entry{r, StateStored};
    showFingers();
}

void FingerEnrollFrame::Discard()
{
    if (!m_active)
        return;
    QList<Entry> stored;
    // Goes by the row id and not by the state: a stored finger replaced in this session comes back
    // as stored, while its new capture leaves the list still pending.
    for (Entry e : m_entries)
        if (e.row.id > 0) {
            m_owner.SetPending(e.row.enrollId, false);
            e.state = StateStored;
            stored << e;
        }
    m_entries = stored;
    showFingers();
}

} // namespace quellix
