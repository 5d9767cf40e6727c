/*
 * Wraps the enrolment frame in a dialog that either saves a user's new fingers or drops them. The
 * constructor loads the user into the frame, Confirm saves, and the destructor discards unless
 * m_saved was set.
 */
#include "TfrmUserEnrollReg.h"

#include "TFram_UserEnroll.h"
#include "core/widgets/HandlerGuard.h"
#include "core/sys/TDMSys.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmUserEnrollReg::TfrmUserEnrollReg(TDMSys &sys, IUserEnrollment &enrollment, TDM_UserEnroll &rows, int userId,
                                     QWidget *parent)
    : QDialog(parent), m_sys(sys), m_userId(userId)
{
    setWindowTitle(QStringLiteral("登记指纹"));
    m_frame = new TFram_UserEnroll(sys, enrollment, rows, this);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmUserEnrollReg::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_frame->LoadUser(userId);
}

// Cancel, Esc and closing the window all end here with m_saved still false. The frame is deleted
// by hand, right after the discard, instead of being left to the parent's clean-up of its
// children; Qt takes a deleted child off its parent, so it is not deleted twice.
TfrmUserEnrollReg::~TfrmUserEnrollReg()
{
    if (!m_saved)
        m_frame->DiscardNew();
    // The frame ends the session (deleting what is still pending) as it goes.
    delete m_frame;
}

void TfrmUserEnrollReg::Confirm()
{
    HandlerGuard::Run(&m_sys, [this] {
        // If this throws, the two lines after it are skipped: the dialog stays open, and a later
        // cancel still discards.
        m_frame->SaveEnrolments(m_userId);
        m_saved = true;
        accept();
    });
}

void TfrmUserEnrollReg::Execute(TDMSys &sys, IUserEnrollment &enrollment, TDM_UserEnroll &rows, int userId,
                                QWidget *parent)
{
    TfrmUserEnrollReg dialog(sys, enrollment, rows, userId, parent);
    dialog.exec();
}

} // namespace quellix
