/*
 * Asks for a protection code in two masked fields and accepts it only when the first is not blank
 * and both are identical. Execute runs the dialog modally and hands the first field's text back
 * after acceptance. An event filter on both fields makes Enter walk from the first to the second
 * and on to the OK button, so the key never submits a half-finished entry.
 */
#include "TfrmMemberCardPSWSafe.h"

#include "core/gui/MaxLengthNotice.h"
#include "core/gui/MessageService.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmMemberCardPSWSafe::TfrmMemberCardPSWSafe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMemberCardPSWSafe"));
    setWindowTitle(QStringLiteral("申请会员卡密码保护"));
    auto makeEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(20);
        MaxLengthNotice::Attach(edit);
        // A line edit passes Enter on to its dialog, so the key has to be caught at the field
        // itself.
        edit->installEventFilter(this);
        return edit;
    };
    m_first = makeEdit("edtSafeKey");
    m_second = makeEdit("edtSafeKey2");
    auto *group = new QGroupBox(QStringLiteral("会员卡密码保护"), this);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("密码保护识别码："), m_first);
    form->addRow(QStringLiteral("再次输入识别码："), m_second);
    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TfrmMemberCardPSWSafe::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

bool TfrmMemberCardPSWSafe::Execute(QString &code, QWidget *parent)
{
    TfrmMemberCardPSWSafe dialog(parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The caller's string is overwritten after a cancel too, so it must not hold a value that is
    // still needed.
    code = ok ? dialog.m_first->text() : QString();
    return ok;
}

void TfrmMemberCardPSWSafe::btnOKClick()
{
    // Trimming serves this test only. Two blanks are refused, while " ab" is accepted and returned
    // with its leading blank.
    if (m_first->text().trimmed().isEmpty()) {
        m_first->setFocus();
        MessageService::information(QStringLiteral("请输入识别码!"), MessageService::hintCaption(), this);
        return;
    }
    // Compared as typed: blanks count.
    if (m_first->text() != m_second->text()) {
        // Focus is set before the message opens, so typing can go on in the first field once the
        // box is closed.
        m_first->setFocus();
        MessageService::information(QStringLiteral("两次输入的识别码不一致，请重新输入!"), MessageService::hintCaption(),
                                    this);
        return;
    }
    accept();
}

bool TfrmMemberCardPSWSafe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The main Enter key and the one on the keypad have different key codes.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_first) {
                m_second->setFocus();
                // Returning true uses up the key, so neither the field nor the dialog handles it
                // again.
                return true;
            }
            if (watched == m_second) {
                // Only the focus moves; the code is not checked until the button is pressed.
                m_ok->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
