/*
 * Shows the attendance records of the current month and lets the user register, change, delete,
 * search and audit them. An audited record is locked: the list tests the flag in the current row
 * before it passes an edit or a delete to the base form. The editor keeps a working record beside
 * its widgets; choosing a shift or an evaluation copies times or amount into that record, and
 * saving merges the remaining fields and hands the result to the store. Both classes take the time
 * from the business clock in the context, whose system pointer must therefore be set.
 */
#include "TfrmCheckWorkLogList.h"
#include "staff/IStaffSystem.h"

#include "FieldNavigation.h"
#include "TfrmCheckWorkClassList.h"
#include "TfrmCheckWorkStatusList.h"
#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"
#include "core/widgets/TfQueryListFind.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The last two columns carry raw values beside their readable counterparts. currentAudited() reads
// intAuditing, so that column has to stay in the list.
const ListGrid::Column kLogColumns[] = {
    {"intID", "intID", FieldType::Integer, false},
    {"vhrEmployeeCode", "员工编码", FieldType::WideString, true},
    {"vhrEmployeeName", "员工姓名", FieldType::WideString, true},
    {"vhrWorkClass", "班次", FieldType::WideString, true},
    {"vhrInOut", "考勤类型", FieldType::WideString, true},
    {"vhrStatus", "考勤评定", FieldType::WideString, true},
    {"vhrProperty", "奖惩", FieldType::WideString, true},
    {"decCWMoney", "考勤金额", FieldType::Float, true},
    {"vhrAuditing", "审核", FieldType::WideString, true},
    {"vhrFactTime", "登记时间", FieldType::WideString, true},
    {"vhrEditMan", "评定人", FieldType::WideString, true},
    {"vhrEditReason", "评定说明", FieldType::WideString, true},
    {"dtmFactTime", "dtmFactTime", FieldType::DateTime, false},
    {"intAuditing", "intAuditing", FieldType::Integer, false},
};


} // namespace

TfrmCheckWorkLogList::TfrmCheckWorkLogList(CheckWorkStore &store, CheckWorkContext context, QWidget *parent)
    : CheckWorkListForm(QStringLiteral("考勤复核"), kLogColumns, parent), m_store(store), m_context(std::move(context))
{
    resize(960, 480);
    AddEditCommands(QStringLiteral("登记"));
    AddCommand(QStringLiteral("审核"), QStringLiteral("审核"), [this] { mnuAuditingClick(); });
    AddCommand(QStringLiteral("全审"), QStringLiteral("全部审核(&u)"), [this] { mnuAuditAllClick(); });
    AddCommand(QStringLiteral("查找"), QStringLiteral("查找"), [this] { mnuFindClick(); });
    AddCommand(QStringLiteral("报表"), QStringLiteral("报表"), [this] { mnuReportClick(); });
    AddCommand(QStringLiteral("退出"), QStringLiteral("退出"), [this] { reject(); });
    QMenu *parameters = MenuBar()->addMenu(QStringLiteral("参数"));
    connect(parameters->addAction(QStringLiteral("班次设置(&C)")), &QAction::triggered, this, [this] {
        // The child list does not load itself on construction, so Reload() must come before
        // exec().
        HandlerGuard::Run(nullptr, [this] {
            TfrmCheckWorkClassList list(m_store, this);
            list.Reload();
            list.exec();
        });
    });
    connect(parameters->addAction(QStringLiteral("考勤评定设置(&S)")), &QAction::triggered, this, [this] {
        HandlerGuard::Run(nullptr, [this] {
            TfrmCheckWorkStatusList list(m_store, this);
            list.Reload();
            list.exec();
        });
    });
}

// Defined here because destroying m_findRows needs the complete MemTable type.
TfrmCheckWorkLogList::~TfrmCheckWorkLogList() = default;

// Loads the month of the business clock, not of the computer's clock. On 15 December 2024 the
// bounds passed are 1 December 2024 and 1 January 2025; addMonths() takes care of the change of
// year.
void TfrmCheckWorkLogList::Reload()
{
    const QDate today = m_context.system->Now().date();
    const QDate first(today.year(), today.month(), 1);
    m_store.LoadRecordList(List(), first, first.addMonths(1));
    Grid()->resizeColumnsToContents();
}

bool TfrmCheckWorkLogList::currentAudited() const
{
    // The cast is there because this const method needs List(), which it just reads. Any nonzero
    // value counts as audited.
    return const_cast<TfrmCheckWorkLogList *>(this)->List().value(QStringLiteral("intAuditing")).toInt() != 0;
}

void TfrmCheckWorkLogList::runEditor(int mode, int id)
{
    TfrmCheckWorkLogEdit edit(m_store, m_context, mode, id, windowTitle(), this);
    edit.exec();
}

void TfrmCheckWorkLogList::mnuEditClick()
{
    // With no current row the id is 0 and the flag has no meaning, so that case goes straight to
    // the base form.
    if (CurrentId() != 0 && currentAudited()) {
        MessageService::information(QStringLiteral("不能修改，该考勤记录已经审核"), MessageService::hintCaption(), this);
        return;
    }
    CheckWorkListForm::mnuEditClick();
}

void TfrmCheckWorkLogList::mnuDelClick()
{
    // Same lock as for editing; it has to come before the base method, which knows nothing of
    // auditing here.
    if (CurrentId() != 0 && currentAudited()) {
        MessageService::information(QStringLiteral("不能删除，该考勤记录已经审核"), MessageService::hintCaption(), this);
        return;
    }
    CheckWorkListForm::mnuDelClick();
}

QString TfrmCheckWorkLogList::deleteQuestion()
{
    return QStringLiteral("是否确定要删除考勤记录：") + List().asString(QStringLiteral("vhrEmployeeName")) + QLatin1Char(' ')
           + List().asString(QStringLiteral("vhrEmployeeCode"));
}

void TfrmCheckWorkLogList::deleteRow(int id) { m_store.DeleteRecord(id); }

void TfrmCheckWorkLogList::mnuAuditingClick()
{
    // Keep the id before reloading: Reload() refills the rows, and GoToId() needs it to return to
    // the record just audited.
    const int id = CurrentId();
    if (id == 0)
        return;
    if (currentAudited()) {
        MessageService::information(QStringLiteral("该考勤记录已经审核"), MessageService::hintCaption(), this);
        return;
    }
    // Auditing cannot be undone from this screen, so any answer but Yes leaves the record open.
    if (MessageService::question(QStringLiteral("审核后不能修改或删除，是否确定审核该考勤记录"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    m_store.AuditRecord(id);
    Reload();
    GoToId(id);
    MessageService::information(QStringLiteral("审核成功！"), MessageService::hintCaption(), this);
}

void TfrmCheckWorkLogList::mnuAuditAllClick()
{
    if (MessageService::question(QStringLiteral("审核后不能修改或删除，是否确定审核全部考勤记录"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    // No ids or dates are passed, so the rows on display, such as the result of a search, do not
    // limit what gets audited.
    m_store.AuditAll();
    MessageService::information(QStringLiteral("考勤记录全部审核成功！"), MessageService::hintCaption(), this);
    Reload();
}

void TfrmCheckWorkLogList::mnuFindClick()
{
    TQueryCondition condition;
    QString readable;
    // Cancelling and confirming an empty condition both keep the present rows. m_findRows is a
    // member so that it lasts from one search to the next.
    if (!TfQueryListFind::Execute(m_store.QuerySource(), Grid(), condition, m_findRows, readable, this) || condition.isEmpty())
        return;
    // The matches replace the month's rows in the same list until the next Reload() brings the
    // month back.
    m_store.FindRecordList(List(), condition.sql, condition.params);
}

void TfrmCheckWorkLogList::mnuReportClick()
{
    QString message;
    // A message appears just when the function failed and gave a text; a missing runner or a
    // failure without text passes silently.
    if (m_context.runFunction && !m_context.runFunction(605, message) && !message.isEmpty())
        MessageService::information(message, MessageService::hintCaption(), this);
}

// ---------------------------------------------------------------------------

TfrmCheckWorkLogEdit::TfrmCheckWorkLogEdit(CheckWorkStore &store, CheckWorkContext context, int mode, int id,
                                           const QString &caption, QWidget *parent)
    : QDialog(parent), m_store(store), m_context(std::move(context)), m_mode(mode)
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral("考勤登记") : caption);
    // When registering, m_record stays default-built and the form opens on those defaults.
    if (mode == 2)
        m_record = m_store.LoadRecord(id);
    // Copies are kept so that the two choice handlers can look up times and amounts without asking
    // the store again.
    m_shifts = m_store.Shifts();
    m_statuses = m_store.Statuses();

    auto *note = new QLabel(QStringLiteral("审核后，考勤金额进入工资表，但是不能再修改或删除"), this);
    note->setStyleSheet(QStringLiteral("color: red"));
    m_workClass = new QComboBox(this);
    // The blank entry must stay first: showRecord() falls back to index 0 when it cannot find a
    // value.
    m_workClass->addItem(QString(), 0);
    for (const CheckWorkStore::Shift &s : m_shifts)
        m_workClass->addItem(s.name, s.id);
    m_times = new QLabel(this);
    m_employee = new QComboBox(this);
    m_employee->addItem(QString(), 0);
    for (const auto &[employeeId, text] : m_store.EmployeeChoices())
        m_employee->addItem(text, employeeId);
    m_inOut = new QComboBox(this);
    // Blank is -1 here, unlike in the other boxes, because 0 already means the special type.
    m_inOut->addItem(QString(), -1);
    m_inOut->addItem(QStringLiteral("上班"), 1);
    m_inOut->addItem(QStringLiteral("下班"), 2);
    m_inOut->addItem(QStringLiteral("特殊"), 0);
    m_status = new QComboBox(this);
    m_status->addItem(QString(), 0);
    for (const CheckWorkStore::Status &s : m_statuses)
        m_status->addItem(s.name, s.id);
    m_property = new QLabel(this);
    m_money = new QLabel(this);
    m_reason = new QLineEdit(this);
    m_factTimeBox = new QCheckBox(QStringLiteral("登记时间"), this);
    m_factTime = new QDateTimeEdit(this);
    m_factTime->setDisplayFormat(QStringLiteral("yyyy年MM月dd日 HH:mm:ss"));
    m_factTime->setReadOnly(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("班次"), m_workClass);
    form->addRow(QStringLiteral("规定时间"), m_times);
    form->addRow(QStringLiteral("员工"), m_employee);
    form->addRow(QStringLiteral("考勤类型"), m_inOut);
    form->addRow(QStringLiteral("考勤评定"), m_status);
    form->addRow(QStringLiteral("考勤奖惩"), m_property);
    form->addRow(QStringLiteral("考勤金额"), m_money);
    form->addRow(QStringLiteral("评定说明"), m_reason);
    form->addRow(m_factTimeBox, m_factTime);
    auto *navigation = new FieldNavigation(this);
    // The element type is spelled out because the widgets have different pointer types, from which
    // the loop could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{m_workClass, m_employee, m_inOut, m_status, m_reason, m_factTime})
        navigation->watch(w);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(CheckWorkListForm::ButtonRow(this, {
                                                        {QStringLiteral("确定(&O)"), [this] { BtnOKClick(); }},
                                                        {QStringLiteral("审核(&A)"), [this] { btnBtnAuditingClick(); }},
                                                        {QStringLiteral("返回(&C)"), nullptr}}));

    // activated and clicked fire on user action, not when code sets a value. showRecord() can
    // therefore fill the boxes without these handlers replacing the stored times and amount with
    // the current ones of the shift or evaluation.
    connect(m_workClass, &QComboBox::activated, this, [this] { DBCBXEh_WorkClassUpdateData(); });
    connect(m_status, &QComboBox::activated, this, [this] { DBCBXEh_StatusUpdateData(); });
    connect(m_factTimeBox, &QCheckBox::clicked, this, [this] { DBCHKEh_FactTimeClick(); });
    showRecord();
}

// Fills the form from m_record, both at opening and before the next new record. findData() returns
// -1 for a value that is not in the box, and std::max turns that into index 0, the blank entry.
void TfrmCheckWorkLogEdit::showRecord()
{
    const CheckWorkStore::Record &r = m_record;
    m_workClass->setCurrentIndex(std::max(0, m_workClass->findData(r.workClassId)));
    m_times->setText(r.beginTime + QStringLiteral("－－") + r.endTime);
    m_employee->setCurrentIndex(std::max(0, m_employee->findData(r.employeeId)));
    m_inOut->setCurrentIndex(std::max(0, m_inOut->findData(r.inOut)));
    m_status->setCurrentIndex(std::max(0, m_status->findData(r.statusId)));
    // The sign decides: a negative property is a penalty, anything else a reward. Without an
    // evaluation both labels stay empty.
    m_property->setText(r.statusId ? (r.property < 0 ? QStringLiteral("惩罚") : QStringLiteral("奖励")) : QString());
    // Rounded for display alone, so 49.6 shows as 50 while m_record keeps 49.6.
    m_money->setText(r.statusId ? QString::number(r.money, 'f', 0) : QString());
    m_reason->setText(r.editReason);
    m_factTimeBox->setChecked(false);
    m_factTime->setReadOnly(true);
    // A record without a time shows the present moment as a proposal; m_record itself is not
    // changed by this.
    m_factTime->setDateTime(r.factTime.isValid() ? r.factTime : m_context.system->Now());
    m_workClass->setFocus();
}

// Copies the chosen shift's times into m_record. They have no input field, so this is how they
// reach save(), which starts from m_record.
void TfrmCheckWorkLogEdit::DBCBXEh_WorkClassUpdateData()
{
    const int id = m_workClass->currentData().toInt();
    m_record.workClassId = id;
    for (const CheckWorkStore::Shift &s : m_shifts) {
        if (s.id == id) {
            m_record.beginTime = s.begin;
            m_record.endTime = s.end;
        }
    }
    m_times->setText(m_record.beginTime + QStringLiteral("－－") + m_record.endTime);
}

// Does for the evaluation what the shift handler does for the times: property and amount go into
// m_record, and the labels show them.
void TfrmCheckWorkLogEdit::DBCBXEh_StatusUpdateData()
{
    const int id = m_status->currentData().toInt();
    m_record.statusId = id;
    for (const CheckWorkStore::Status &s : m_statuses) {
        if (s.id == id) {
            m_record.property = s.property;
            m_record.money = s.money;
        }
    }
    m_property->setText(id ? (m_record.property < 0 ? QStringLiteral("惩罚") : QStringLiteral("奖励")) : QString());
    m_money->setText(id ? QString::number(m_record.money, 'f', 0) : QString());
}

// Unticking locks the field again but does not reset it; save() then ignores the time on display.
void TfrmCheckWorkLogEdit::DBCHKEh_FactTimeClick() { m_factTime->setReadOnly(!m_factTimeBox->isChecked()); }

// Stores the form for both buttons, which differ in the audit flag alone. It works on a copy, so
// m_record keeps its state if the store throws, and the form stays open with the input intact.
void TfrmCheckWorkLogEdit::save(bool audit)
{
    CheckWorkStore::Record r = m_record;
    r.workClassId = m_workClass->currentData().toInt();
    r.employeeId = m_employee->currentData().toInt();
    r.inOut = m_inOut->currentData().toInt();
    r.statusId = m_status->currentData().toInt();
    r.editReason = m_reason->text();
    const bool byHand = m_factTimeBox->isChecked();
    // The displayed time counts just when the box is ticked; otherwise the record keeps its own
    // time, and byHand tells the store which case it is.
    if (byHand)
        r.factTime = m_factTime->dateTime();
    // The user's name goes along when an existing record is changed; a new registration passes an
    // empty one.
    m_store.SaveRecord(r, audit, m_mode == 2 ? m_context.system->UserName() : QString(), byHand,
                       m_context.system->Now());
    // Changing a record ends the dialog, while registering keeps it open for the next entry.
    if (m_mode == 2) {
        accept();
        return;
    }
    // The next record starts on the same form.
    m_record = CheckWorkStore::Record{};
    showRecord();
}

void TfrmCheckWorkLogEdit::BtnOKClick() { save(false); }

void TfrmCheckWorkLogEdit::btnBtnAuditingClick() { save(true); }

} // namespace quellix
