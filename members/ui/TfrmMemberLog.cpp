/*
 * Edits one consumption entry of a customer as a dialog over the current row of the member
 * module's log table. Prepare puts that table into append or edit state and copies the row into
 * the fields; btnOKClick checks the fields, copies them back, calls the member service and posts
 * the row only once the service has accepted it. The table is shared with the caller, so an
 * accepted entry is there after the dialog closes, while a refused or abandoned one is cancelled.
 * Prepare has to succeed before the dialog is shown, because saving does nothing unless the table
 * is being edited.
 */
#include "TfrmMemberLog.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_Member.h"
#include "members/TDM_MemberRecords.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

// m_log is bound through m_s.member, so m_s has to stay declared before m_log in the class.
TfrmMemberLog::TfrmMemberLog(MemberFormServices services, int mode, int memberId, const QString &memberName,
                             QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_log(m_s.member.dxMD_MemberLog), m_mode(mode), m_memberId(memberId),
      m_memberName(memberName)
{
    setObjectName(QStringLiteral("frmMemberLog"));
    setWindowTitle(QStringLiteral("顾客消费记录"));
    // Builds a line edit and registers it under its table field, so "Item" gives the object name
    // "edtItem". rowToEdits and btnOKClick walk m_edits, so the name passed here must be a field
    // of the log table.
    auto edit = [this](const QString &field) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + field);
        e->installEventFilter(this);
        m_edits.append({field, e});
        return e;
    };
    QLineEdit *name = edit(QStringLiteral("MemberName"));
    name->setReadOnly(true);
    m_date = new QDateTimeEdit(this);
    m_date->setObjectName(QStringLiteral("dteRegDate"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_date->setCalendarPopup(true);
    m_date->installEventFilter(this);
    QLineEdit *money = edit(QStringLiteral("ItemMoney"));
    money->setValidator(new QDoubleValidator(money));
    m_employees = new QComboBox(this);
    m_employees->setObjectName(QStringLiteral("DBCBEh_SelEmp"));
    // activated comes from a user's choice only, so filling the list in Prepare adds no name to
    // the entry.
    connect(m_employees, &QComboBox::activated, this, [this](int i) { EmployeePicked(m_employees->itemText(i)); });
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    // QDialog lets Enter press an auto-default button; in this dialog Enter serves to move between
    // the fields.
    m_ok->setAutoDefault(false);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("顾客"), name);
    form->addRow(QStringLiteral("消费日期"), m_date);
    form->addRow(QStringLiteral("消费项目"), edit(QStringLiteral("Item")));
    form->addRow(QStringLiteral("消费金额"), money);
    form->addRow(QStringLiteral("所用产品"), edit(QStringLiteral("AddProduct")));
    auto *employeeRow = new QHBoxLayout;
    employeeRow->addWidget(edit(QStringLiteral("Employee")), 1);
    employeeRow->addWidget(m_employees);
    form->addRow(QStringLiteral("服务人员"), employeeRow);
    form->addRow(QStringLiteral("回访信息"), edit(QStringLiteral("FeedBack")));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(480, 300);
}

TfrmMemberLog::~TfrmMemberLog()
{
    // An entry left without "确定" never stays half-edited in the list.
    if (m_log.isEditing())
        m_log.cancel();
}

QLineEdit *TfrmMemberLog::Edit(const QString &field) const
{
    for (const auto &e : m_edits)
        if (e.first == field)
            return e.second;
    return nullptr;
}

bool TfrmMemberLog::Prepare()
{
    // Without the employee names the entry can still be made, since the names can be typed; a
    // failure is therefore reported and the dialog goes on.
    try {
        const QStringList names = m_s.records.ActiveEmployeeNames();
        m_employees->addItems(names);
        // No name is preselected, as adding items to an empty combo box would otherwise make the
        // first one current.
        m_employees->setCurrentIndex(-1);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    if (m_mode == ModeNew) {
        if (!m_log.isActive())
            m_log.open();
        // Drops an edit still pending in the shared table before the new row is appended.
        m_log.cancel();
        m_log.append();
        m_log.setValue(QStringLiteral("MemberName"), m_memberName);
    } else {
        // Editing works on the row the caller left current, so the table must already be open and
        // hold a row; this dialog loads nothing itself.
        if (!m_log.isActive()) {
            MessageService::information(QStringLiteral("没有找到数据"), MessageService::hintCaption(), this);
            return false;
        }
        if (m_log.isEmpty())
            return false;
        m_log.edit();
    }
    rowToEdits();
    return true;
}

// A new entry takes the time at which the dialog appears, replacing the one rowToEdits set during
// Prepare.
void TfrmMemberLog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mode == ModeNew) {
        m_date->setDateTime(m_s.context.Now());
        m_date->setFocus();
    }
}

void TfrmMemberLog::rowToEdits()
{
    for (const auto &[field, e] : std::as_const(m_edits))
        e->setText(m_log.asString(field));
    if (m_mode == ModeNew)
        m_date->setDateTime(m_s.context.Now());
    else
        m_date->setDateTime(m_log.asDateTime(QStringLiteral("RegDate")));
}

// Adds the picked name to the typed ones, separated by semicolons: "A" and then "B" gives "A;B". A
// field holding only blanks counts as empty, so no separator is put in front of the first name.
// Names already present are not looked for.
void TfrmMemberLog::EmployeePicked(const QString &name)
{
    if (name.trimmed().isEmpty())
        return;
    QLineEdit *employee = Edit(QStringLiteral("Employee"));
    QString text = employee->text();
    if (!text.isEmpty() && text.trimmed().isEmpty())
        text.clear();
    if (!text.isEmpty())
        text += QLatin1Char(';');
    employee->setText(text + name);
}

bool TfrmMemberLog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    // The caret position decides whether an arrow key leaves the field. In "abc", Left leaves at 0
    // and Right at 3; in an empty field both do. Selected text keeps the arrows in the field, and
    // -1 matches neither edge.
    int caret = -1, length = 0;
    bool selection = false;
    if (auto *e = qobject_cast<QLineEdit *>(watched)) {
        caret = e->cursorPosition();
        length = int(e->text().size());
        selection = e->hasSelectedText();
    } else if (watched == m_date) {
        caret = m_date->currentSectionIndex() == 0 ? 0 : -1;
        length = m_date->currentSectionIndex() == m_date->sectionCount() - 1 ? 0 : -1;
    }
    if (key->key() == Qt::Key_Left && caret == 0 && !selection) {
        focusPreviousChild();
        return true;
    }
    if (key->key() == Qt::Key_Right && caret >= 0 && caret == length && !selection) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMemberLog::fail(QWidget *focus, const QString &text)
{
    focus->setFocus();
    MessageService::warning(text, MessageService::hintCaption(), this);
}

void TfrmMemberLog::btnOKClick()
{
    if (m_memberId <= 0 && m_memberName.isEmpty())
        return fail(Edit(QStringLiteral("MemberName")), QStringLiteral("顾客不能为空"));
    if (!m_date->dateTime().isValid())
        return fail(m_date, QStringLiteral("消费日期不对"));
    if (Edit(QStringLiteral("Item"))->text().trimmed().isEmpty())
        return fail(Edit(QStringLiteral("Item")), QStringLiteral("消费项目不能为空"));
    // Nothing can be written to the row outside append or edit state.
    if (!m_log.isEditing())
        return;
    for (const auto &[field, e] : std::as_const(m_edits)) {
        // The customer's name is read-only here; a new row gets it below and an edited row keeps
        // its own.
        if (field == QLatin1String("MemberName"))
            continue;
        // An empty amount is stored as null rather than 0, so "not entered" stays distinct from a
        // free item.
        if (field == QLatin1String("ItemMoney"))
            m_log.setValue(field, e->text().isEmpty() ? QVariant() : QVariant(e->text().toDouble()));
        else
            m_log.setValue(field, e->text());
    }
    m_log.setValue(QStringLiteral("RegDate"), m_date->dateTime());
    try {
        if (m_mode == ModeNew) {
            // The insert call takes no arguments, so the owner fields are put in the row before
            // it, next to the values copied above.
            m_log.setValue(QStringLiteral("ShopID"), m_s.context.ShopID());
            m_log.setValue(QStringLiteral("MemberID"), m_memberId);
            m_log.setValue(QStringLiteral("MemberName"), m_memberName);
            m_log.setValue(QStringLiteral("CreateMan"), m_s.context.UserName());
            const int id = m_s.member.InsertMemberLog();
            // Ids start at 1; anything lower means the entry was not stored, so the appended row
            // is dropped and the dialog closes as rejected.
            if (id < 1) {
                m_log.cancel();
                reject();
                return;
            }
            // The times are those of the server's acceptance.
            m_log.setValue(QStringLiteral("ID"), id);
            m_log.setValue(QStringLiteral("CreateTime"), m_s.context.Now());
            m_log.post();
        } else {
            m_log.setValue(QStringLiteral("EditMan"), m_s.context.UserName());
            if (!m_s.member.UpdateMemberLog()) {
                m_log.cancel();
                reject();
                return;
            }
            m_log.setValue(QStringLiteral("EditTime"), m_s.context.Now());
            m_log.post();
        }
        // Lets a caller holding the dialog tell from Mode() that the entry was stored.
        m_mode = ModeSaved;
        accept();
    } catch (const Exception &e) {
        // The row stays in edit, so the user may try again.
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmMemberLog::Execute(const MemberFormServices &services, int mode, int memberId, const QString &memberName,
                            QWidget *parent)
{
    // The dialog lives on the stack, so its destructor has released a pending edit by the time the
    // caller goes on, even when Prepare fails and nothing is shown.
    TfrmMemberLog dialog(services, mode, memberId, memberName, parent);
    if (dialog.Prepare())
        dialog.exec();
}

} // namespace quellix
