/*
 * Edits one reminder in a dialog and saves it through the member service. Prepare must run before
 * exec: it puts a copy of the caller's current row, or a blank row, into m_row and fills the
 * fields from it. btnOKClick checks the fields, writes them back to m_row and saves. Execute
 * copies m_row into the caller's table only after the dialog was accepted, so a cancel leaves that
 * table as it was.
 */
#include "TfrmMemberRemindInfo.h"
#include "core/tools/ShownDate.h"

#include "MemberRemindCaptions.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_Member.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quellix {
namespace {

constexpr int kRemindContentMax = 250;
// Used both to show and to read the date, and it must fit the input mask of the date field.
const QString kRemindDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

// The caller's table is held by reference and must outlive the dialog.
TfrmMemberRemindInfo::TfrmMemberRemindInfo(MemberFormServices services, MemTable &reminders, int mode, QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_caller(reminders), m_mode(mode)
{
    setObjectName(QStringLiteral("frmMemberRemindInfo"));
    setWindowTitle(QStringLiteral("顾客提醒信息"));
    m_row.setFields(TDM_Member::MemberRemindFields());
    m_row.open();

    m_member = new QComboBox(this);
    m_member->setObjectName(QStringLiteral("cbMember"));
    m_oneOff = new QRadioButton(QStringLiteral("一次性"), this);
    m_oneOff->setObjectName(QStringLiteral("rbOneOff"));
    m_periodic = new QRadioButton(QStringLiteral("周期性"), this);
    m_periodic->setObjectName(QStringLiteral("rbPeriodic"));
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(m_oneOff, 0);
    kinds->addButton(m_periodic, 1);
    m_oneOff->setChecked(true);
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("edtOneOffTime"));
    // With the mask an empty field reads as "--", not as an empty string; btnOKClick refuses it
    // because it is no date.
    m_date->setInputMask(QStringLiteral("0000-00-00"));
    m_days = new QLineEdit(this);
    m_days->setObjectName(QStringLiteral("edtRemindDay"));
    // The range lets 0 through; btnOKClick is what refuses it for a periodic reminder.
    m_days->setValidator(new QIntValidator(0, 36500, m_days));
    m_content = new QPlainTextEdit(this);
    m_content->setObjectName(QStringLiteral("memRemindContent"));
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_content->toPlainText();
        if (text.size() > kRemindContentMax) {
            // Setting the text would raise textChanged again from inside its own handler. A paste
            // of 300 characters is cut to the first 250, and since setPlainText puts the cursor at
            // the start it is moved back to the end.
            const QSignalBlocker block(m_content);
            m_content->setPlainText(text.left(kRemindContentMax));
            m_content->moveCursor(QTextCursor::End);
        }
    });
    auto *note = new QLabel(QStringLiteral("如果选择［周期性］的提醒方式，则［提醒日期］就作为开始日期。"), this);
    note->setWordWrap(true);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_back = new QPushButton(QStringLiteral("返回"), this);
    m_back->setObjectName(QStringLiteral("btnBack"));
    connect(m_ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);

    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(m_oneOff);
    kindRow->addWidget(m_periodic);
    kindRow->addStretch();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("顾客"), m_member);
    form->addRow(QStringLiteral("提醒方式"), kindRow);
    form->addRow(QStringLiteral("提醒日期"), m_date);
    form->addRow(QStringLiteral("提醒天数(周期)"), m_days);
    form->addRow(QStringLiteral("提醒内容"), m_content);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
    resize(460, 320);
}

bool TfrmMemberRemindInfo::Prepare()
{
    MemberRemindCaptions::FillCombo(m_member, MemberRemindCaptions::Load(m_s.member), false);
    if (m_mode == ModeEdit) {
        // Editing needs a current row that carries a stored id.
        if (!m_caller.isActive() || m_caller.isEmpty() || m_caller.asInteger(QStringLiteral("intID")) <= 0) {
            MessageService::information(QStringLiteral("没有数据可以修改"), MessageService::hintCaption(), this);
            return false;
        }
        m_row.append();
        // Fields are matched by name, so the two tables may order them differently, and one the
        // caller lacks stays blank. Index 0 is left out, as in the copy back in Execute.
        for (int i = 1; i < m_row.fieldCount(); ++i) {
            const int from = m_caller.fieldIndex(m_row.field(i).name);
            if (from >= 0)
                m_row.setValue(i, m_caller.value(from));
        }
    } else {
        m_row.append();
    }
    const int memberId = m_row.asInteger(QStringLiteral("intMemberID"));
    // findData gives -1 for a customer who is not in the list, so nothing is selected and the user
    // must choose before saving.
    m_member->setCurrentIndex(memberId > 0 ? m_member->findData(memberId) : -1);
    (m_row.asInteger(QStringLiteral("intRemindType")) == 1 ? m_periodic : m_oneOff)->setChecked(true);
    m_date->setText(m_row.isNull(QStringLiteral("dtmOneOffTime"))
                        ? QString()
                        : ShownDateTime(m_row.asDateTime(QStringLiteral("dtmOneOffTime")), kRemindDateFormat));
    // Null shows as an empty field rather than 0, and btnOKClick turns an empty field back into
    // null.
    m_days->setText(m_row.isNull(QStringLiteral("intRemindDay")) ? QString()
                                                                 : QString::number(m_row.asInteger(QStringLiteral("intRemindDay"))));
    // This raises textChanged too, so a stored text over the limit is already cut when it is
    // shown.
    m_content->setPlainText(m_row.asString(QStringLiteral("vhrRemindContent")));
    return true;
}

void TfrmMemberRemindInfo::fail(QWidget *focus, const QString &text)
{
    // The focus moves first, so the user is back in the faulty field once the message is closed.
    focus->setFocus();
    MessageService::warning(text, MessageService::hintCaption(), this);
}

void TfrmMemberRemindInfo::btnOKClick()
{
    // The checks stop at the first failure, and m_row is not touched until all have passed.
    if (m_member->currentIndex() < 0 || m_member->currentData().toInt() <= 0)
        return fail(m_member, QStringLiteral("顾客不能为空!"));
    // The mask admits digits such as "2024-02-30", so the calendar check is still needed.
    const QDate date = QDate::fromString(m_date->text(), kRemindDateFormat);
    if (!date.isValid())
        return fail(m_date, QStringLiteral("提醒日期不正确!"));
    const bool periodic = m_periodic->isChecked();
    // The day count is required for periodic reminders alone; a one-off one may leave it empty.
    if (periodic && m_days->text().toInt() <= 0)
        return fail(m_days, QStringLiteral("选择周期性提醒时,天数必须输入!"));
    if (m_content->toPlainText().trimmed().isEmpty())
        return fail(m_content, QStringLiteral("提醒内容不能为空!"));

    try {
        // Prepare leaves its appended row unposted, so edit() is called only when the row has
        // since left that state. The same test follows the save.
        if (!m_row.isEditing())
            m_row.edit();
        m_row.setValue(QStringLiteral("intMemberID"), m_member->currentData().toInt());
        m_row.setValue(QStringLiteral("intRemindType"), periodic ? 1 : 0);
        // Both kinds use this field: the day itself for a one-off reminder, the start for a
        // periodic one.
        m_row.setValue(QStringLiteral("dtmOneOffTime"), date.startOfDay());
        if (m_days->text().isEmpty())
            m_row.setNull(m_row.fieldIndex(QStringLiteral("intRemindDay")));
        else
            m_row.setValue(QStringLiteral("intRemindDay"), m_days->text().toInt());
        m_row.setValue(QStringLiteral("vhrRemindContent"), m_content->toPlainText());
        // Shop and creation time are stamped on a row without an id; one that has an id keeps the
        // values it came with.
        if (m_row.asInteger(QStringLiteral("intID")) < 1) {
            m_row.setValue(QStringLiteral("intShopID"), m_s.context.ShopID());
            m_row.setValue(QStringLiteral("dtmCreateTime"), m_s.context.Now());
        }
        const int id = m_s.member.SaveMemberRemind(m_row);
        // Without a positive id the dialog stays open with the input as typed, and m_savedId stays
        // 0.
        if (id <= 0)
            return;
        if (!m_row.isEditing())
            m_row.edit();
        m_row.setValue(QStringLiteral("intID"), id);
        m_row.post();
        m_savedId = id;
        accept();
    } catch (const Exception &e) {
        // The dialog is not closed on an error either, so the user can try again.
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

int TfrmMemberRemindInfo::Execute(const MemberFormServices &services, MemTable &reminders, int mode, QWidget *parent)
{
    TfrmMemberRemindInfo dialog(services, reminders, mode, parent);
    if (!dialog.Prepare())
        return 0;
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // The saved row goes back into the caller's table by name.
    if (mode == ModeNew) {
        if (!reminders.isActive())
            reminders.open();
        reminders.append();
    } else {
        // Edits the caller's current row, which must still be the one Prepare copied; the modal
        // exec keeps the user from moving it meanwhile.
        reminders.edit();
    }
    for (int i = 1; i < dialog.m_row.fieldCount(); ++i) {
        const int to = reminders.fieldIndex(dialog.m_row.field(i).name);
        if (to >= 0)
            reminders.setValue(to, dialog.m_row.value(i));
    }
    reminders.post();
    return dialog.m_savedId;
}

} // namespace quellix
