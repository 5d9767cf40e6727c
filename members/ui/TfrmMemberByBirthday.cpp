/*
 * Lists the members with a birthday in a date range and sends them a greeting by SMS. Load fills
 * m_members through the member service and refresh copies that table into the grid; a selected
 * grid row moves the table's cursor, which SendCurrent and ShowHistory then read. Both ways of
 * sending end in send(), which proposes a text, passes it on for editing and keeps the result as a
 * run parameter. The table therefore holds the data, and the grid is only its view.
 */
#include "TfrmMemberByBirthday.h"

#include "TfrmMemberCardSaleLog.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_DateTimeTools.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

TfrmMemberByBirthday::TfrmMemberByBirthday(MemberFormServices services, QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_begin(new QDateEdit(this)), m_end(new QDateEdit(this)),
      m_leap(new QLabel(this)), m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("frmMemberByBirthday"));
    setWindowTitle(QStringLiteral("顾客生日提醒"));
    // The table gets its fields and is opened here, so the commands and a click on a heading find
    // an open table before the first Load.
    m_members.setFields(TDM_Member::MemberFields());
    m_members.open();
    for (QDateEdit *d : {m_begin, m_end}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    m_begin->setObjectName(QStringLiteral("dtpBegin"));
    m_end->setObjectName(QStringLiteral("dtpEnd"));
    m_leap->setObjectName(QStringLiteral("lblLeapMonth"));
    connect(m_begin, &QDateEdit::dateChanged, this, [this] { showLeapMonth(); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("生日日期："), this));
    bar->addWidget(m_begin);
    bar->addWidget(new QLabel(QStringLiteral("到"), this));
    bar->addWidget(m_end);
    MemberGrid::AddCommands(this, bar, {
        {QStringLiteral("查找"), [this] { Load(); }},
        {QStringLiteral("发生日短信"), [this] { SendCurrent(); }},
        {QStringLiteral("群发生日短信"), [this] { SendAll(); }},
        {QStringLiteral("消费历史"), [this] { ShowHistory(); }},
        {QStringLiteral("关闭"), [this] { reject(); }}});
    bar->addSpacing(8);
    bar->addWidget(m_leap);
    bar->addStretch();

    m_columns = {{QStringLiteral("Code"), QStringLiteral("顾客编码"), {}},
                 {QStringLiteral("Name"), QStringLiteral("顾客姓名"), {}},
                 {QStringLiteral("Sex"), QStringLiteral("性别"), {}},
                 {QStringLiteral("Birth"), QStringLiteral("生日"), &MemberGrid::DateText},
                 {QStringLiteral("IsCNBirth"), QStringLiteral("农历"), &MemberGrid::YesMark},
                 {QStringLiteral("Tel"), QStringLiteral("联系电话"), {}},
                 {QStringLiteral("MobilePhone"), QStringLiteral("移动电话"), {}},
                 {QStringLiteral("CardCount"), QStringLiteral("办卡数"), {}},
                 {QStringLiteral("CardID"), QStringLiteral("身份证号"), {}},
                 {QStringLiteral("Address"), QStringLiteral("地址"), {}},
                 {QStringLiteral("Remark"), QStringLiteral("备注"), {}}};
    m_grid->setObjectName(QStringLiteral("grdMembers"));
    MemberGrid::Setup(m_grid, m_columns);
    // Keeps the table's cursor on the selected row. The row number serves as record number, so
    // grid and table must stay in the same order; the row is -1 when no cell is current.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_members.rowCount())
            m_members.moveTo(row);
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const QString field = m_columns.at(column).field;
        // The second argument is true when the table is already sorted by the clicked column, so a
        // repeated click is told apart from a first one.
        m_members.setSortedField(field, m_members.sort() == field);
        refresh();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    // The 300 in this text is written out and has to be changed together with MaxRows.
    layout->addWidget(new QLabel(QStringLiteral("最大记录数可以有300条."), this));
    resize(1000, 560);
}

void TfrmMemberByBirthday::ShowBirthdayList(const MemberFormServices &services, const QDate &date, QWidget *parent)
{
    TfrmMemberByBirthday window(services, parent);
    window.SetRange(date, date);
    // Loads before exec(), so the window opens with its list already filled.
    MemberGrid::Run(&window, [&window] { window.Load(); });
    window.exec();
}

void TfrmMemberByBirthday::SetRange(const QDate &begin, const QDate &end)
{
    m_begin->setDate(begin);
    m_end->setDate(end);
    // Called directly because dateChanged is not emitted when the new date equals the one already
    // in the edit.
    showLeapMonth();
}

// Only the year of the begin date counts, even if the range runs into the next year. For 2023 with
// leap month 2 the label reads "2023年的闰月是2月"; a month of 0 clears it.
void TfrmMemberByBirthday::showLeapMonth()
{
    const int year = m_begin->date().year();
    const int month = Tvx_DateTimeTools::GetLeapMonthOfYear(year);
    m_leap->setText(month > 0 ? QStringLiteral("%1年的闰月是%2月").arg(year).arg(month) : QString());
}

void TfrmMemberByBirthday::Load()
{
    // Asks for the rows from 0 on, at most MaxRows; members beyond that don't reach the table.
    m_s.member.GetMemberByLookUpTo(TMemberController::MakeBirthdayLookUp(m_begin->date(), m_end->date()), 0, MaxRows,
                                    m_members);
    refresh();
}

void TfrmMemberByBirthday::refresh() { MemberGrid::Fill(m_grid, m_members, m_columns); }

QString TfrmMemberByBirthday::ProposedText() const
{
    const QString stored = m_s.run.GetRunParam(StoredTextName(), QString());
    if (!stored.isEmpty())
        return stored;
    return QStringLiteral("祝你生日快乐!") + (m_s.context.ShopName());
}

// The text goes to the SMS service by reference and is read again afterwards, so that an edit made
// there can be kept.
void TfrmMemberByBirthday::send(const QStringList &mobiles)
{
    QString text = ProposedText();
    // Read again on its own, since ProposedText may have returned the default greeting instead of
    // the stored value.
    const QString stored = m_s.run.GetRunParam(StoredTextName(), QString());
    m_s.sms.SendReminderEdited(mobiles, text);
    // What the user wrote in the dialog is proposed the next time.
    const QString kept = text.trimmed();
    // With nothing stored yet, even an unchanged greeting differs from the empty value and is
    // written. A text cleared by the user is stored as empty, and ProposedText then falls back to
    // the greeting.
    if (kept != stored)
        m_s.run.SetRunParam(StoredTextName(), kept);
}

void TfrmMemberByBirthday::SendCurrent()
{
    if (m_members.isEmpty())
        return;
    send({m_members.asString(QStringLiteral("MobilePhone"))});
}

void TfrmMemberByBirthday::SendAll()
{
    if (m_members.isEmpty())
        return;
    // Works from the loaded table, so members cut off by MaxRows get no message.
    const QStringList mobiles = MemberGrid::Mobiles(m_members, QStringLiteral("MobilePhone"));
    send(mobiles);
}

void TfrmMemberByBirthday::ShowHistory()
{
    if (m_members.isEmpty())
        return;
    TfrmMemberCardSaleLog::Execute(m_s, QString(), m_members.asString(QStringLiteral("Name")), this);
}

} // namespace quellix
