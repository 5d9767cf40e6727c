/*
 * Wraps the member editing frame in a modal dialog with OK and cancel buttons. The frame loads,
 * checks and saves the customer; the dialog decides when it may close and keeps the saved id.
 * Execute runs the whole course: Prepare, exec, then a copy of the frame's row for the caller.
 */
#include "TfrmMemberInfo.h"

#include "TFram_MemberInfo.h"
#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QHBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmMemberInfo::TfrmMemberInfo(MemberFormServices services, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMemberInfo"));
    setWindowTitle(QStringLiteral("顾客信息"));
    auto *title = new QLabel(QStringLiteral("顾客信息设置"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    // The services are moved into the frame, so the parameter must not be used after this line.
    m_frame = new TFram_MemberInfo(std::move(services), this);
    // A customer edited on his own has no card to give another customer:
    // the link "换" belongs to the card window's customer.
    m_frame->CanShowChangeLink = false;
    m_frame->OnChangeCardOwner = [](int) {};
    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // A focused auto-default button takes Enter as a click. Without it the key reaches
    // keyPressEvent and moves the focus on.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_frame, 1);
    layout->addLayout(buttons);
}

void TfrmMemberInfo::Prepare(int memberId, bool readOnly)
{
    m_frame->LoadMember(memberId);
    // Id 0 stands for a new customer: the frame is loaded first, then given a fresh row.
    if (memberId == 0)
        m_frame->AppendNew();
    if (readOnly)
        SetReadOnly(true);
    // A frame hint of 400 gives a width of 580, one of 700 gives 720.
    resize(std::max(m_frame->sizeHint().width(), 560) + 20, sizeHint().height());
}

void TfrmMemberInfo::SetReadOnly(bool readOnly)
{
    m_ok->setEnabled(!readOnly);
    m_frame->SetReadOnly(readOnly);
}

void TfrmMemberInfo::btnOKClick()
{
    const bool enabled = m_ok->isEnabled();
    // Disabled while saving, so a second click cannot start another save. The earlier state is put
    // back even after an error is shown.
    m_ok->setEnabled(false);
    try {
        if (!m_frame->ReadOnly() && m_frame->Validate()) {
            const int id = m_frame->Save();
            if (id > 0) {
                // Set before accept(), because Execute returns it once exec() has ended as
                // accepted.
                m_savedId = id;
                accept();
            }
        }
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    m_ok->setEnabled(enabled);
}

void TfrmMemberInfo::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on, as through a paper form; it never closes the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // QDialog would reject on Escape without asking, so the key is handled here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (mayLeave())
            QDialog::reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmMemberInfo::closeEvent(QCloseEvent *event)
{
    // After a successful save the result is Accepted and no question is put.
    if (result() != QDialog::Accepted && !mayLeave()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TfrmMemberInfo::mayLeave()
{
    if (m_frame->ReadOnly() || !m_frame->HasChanges())
        return true;
    return MessageService::question(QStringLiteral("确定放弃修改吗?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
           == MessageService::Answer::Yes;
}

int TfrmMemberInfo::Execute(const MemberFormServices &services, int memberId, bool readOnly, MemTable *out,
                            QWidget *parent)
{
    TfrmMemberInfo dialog(services, parent);
    dialog.Prepare(memberId, readOnly);
    // `out` is filled below even when nothing was saved, so callers must test the returned id
    // before using it.
    const bool saved = dialog.exec() == QDialog::Accepted;
    if (out) {
        // The caller's table takes the frame's row by position, past the
        // record number both begin with.
        MemTable &row = dialog.m_frame->dxMD_Member();
        // The table is emptied first, so it ends with one row or none.
        out->cancel();
        out->emptyTable();
        if (!row.isEmpty()) {
            out->append();
            // Stops at the shorter table: with 10 and 8 fields, indexes 1 to 7 are copied.
            for (int i = 1; i < row.fieldCount() && i < out->fieldCount(); ++i)
                out->setValue(i, row.value(i));
            out->post();
        }
    }
    return saved ? dialog.m_savedId : 0;
}

} // namespace quellix
