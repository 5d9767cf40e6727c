#pragma once

#include "TDM_UserEnroll.h"
#include "core/widgets/FingerEnrollFrame.h"

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace quellix {

class IUserEnrollment;
class TDMSys;

// One line per finger a system user may enrol (right index, right little,
// left index) with its state and a capture button. Captures are stored by
// the fingerprint module at once, so the frame runs an enrolment session:
// everything captured or replaced stays pending until the dialog saves or
// cancels, and what is still pending is deleted when the frame goes.
class TFram_UserEnroll : public QWidget, private IFingerEnrollOwner
{
    Q_OBJECT

public:
    // The rows as the frame keeps them: state 0 stored, 1 captured here,
    // 3 replaced by a newer capture of the same finger.
    struct Entry
    {
        TDM_UserEnroll::Row row;
        int state = 0;
    };

    TFram_UserEnroll(TDMSys &sys, IUserEnrollment &enrollment, TDM_UserEnroll &rows, QWidget *parent = nullptr);
    ~TFram_UserEnroll() override;

    void LoadUser(int userId);
    // "采集指纹" of one finger (2, 5 or 7).
    void Capture(int finger);
    // Raises "用户不存在" for a user id below 1.
    void SaveEnrolments(int userId);
    // The dialog ends unsaved: only the stored enrolments survive.
    void DiscardNew();

    bool Active() const { return m_frame->Active(); }
    int UserId() const { return m_frame->OwnerId(); }
    QList<Entry> Entries() const;
    QCheckBox *FingerBox(int finger) const;
    QPushButton *FingerButton(int finger) const;

private:
    QList<FingerEnrollRow> LoadEnrolls(int ownerId) override;
    void ReplaceEnrolls(int ownerId, const QList<int> &keepIds, const QList<FingerEnrollRow> &added) override;
    void AssignEnroll(int enrollId, int ownerId) override;
    int CaptureEnroll(int ownerId, QWidget *parent) override;
    void SetPending(int enrollId, bool pending) override;

    TDMSys &m_sys;
    IUserEnrollment &m_enrollment;
    TDM_UserEnroll &m_rows;
    FingerEnrollFrame *m_frame = nullptr;
};

} // namespace quellix
