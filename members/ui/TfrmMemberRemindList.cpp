/*
 * Lists customer reminders, today's or all, and lets the user add, change, delete and send them by
 * SMS. m_memberId and m_date hold the query; the two load buttons and the customer filter set them
 * and call LoadReminds, which refills m_reminds and redraws. Grid rows and table rows share their
 * index, and selecting a cell moves the table's current row, on which edit, delete, single SMS and
 * history act. Prepare must run first, because it loads the captions and lets the filter start
 * working.
 */
#include "TfrmMemberRemindList.h"

#include "MemberRemindCaptions.h"
#include "TfrmMemberCardSaleLog.h"
#include "TfrmMemberRemindInfo.h"
#include "core/gui/MessageService.h"
#include "core/gui/TfrmWaiting.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_Member.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

TfrmMemberRemindList::TfrmMemberRemindList(MemberFormServices services, QWidget *parent)
    : QDialog(parent), m_s(std::move(services))
{
    setObjectName(QStringLiteral("frmMemberRemindList"));
    setWindowTitle(QStringLiteral("顾客提醒"));
    m_reminds.setFields(TDM_Member::MemberRemindFields());
    m_reminds.open();
    // A default that a caller can replace; btnSaleLogClick goes through this member and never
    // opens the history itself.
    ShowSaleLog = [this](const QString &name) { TfrmMemberCardSaleLog::Execute(m_s, QString(), name, this); };
    // The wait window shows each text itself; nobody else follows them.
    OnWaitText = [](const QString &) {};

    // The customer column looks its caption up when the grid is drawn, so the columns can be set
    // up before Prepare loads the captions. An id without a caption shows as an empty cell.
    m_columns = {
        {QStringLiteral("intMemberID"), QStringLiteral("顾客"),
         [this](const QVariant &v) { return m_captions.value(v.toInt()); }},
        {QStringLiteral("intRemindType"), QStringLiteral("提醒方式"),
         [](const QVariant &v) {
             return v.toInt() == 1 ? QStringLiteral("周期性提醒") : QStringLiteral("一次性提醒");
         }},
        {QStringLiteral("dtmOneOffTime"), QStringLiteral("提醒日期"), &MemberGrid::DateText},
        {QStringLiteral("intRemindDay"), QStringLiteral("提醒天数(周期)"), {}},
        {QStringLiteral("dtmCreateTime"), QStringLiteral("创建日期"), &MemberGrid::DateTimeText},
        {QStringLiteral("vhrRemindContent"), QStringLiteral("提醒内容"), {}},
    };

    auto button = [this](const QString &caption, const char *name, void (TfrmMemberRemindList::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so otherwise Enter could set one off, a
        // delete or a mass SMS included.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *tools = new QHBoxLayout;
    tools->addWidget(button(QStringLiteral("当天顾客提醒"), "btnToday", &TfrmMemberRemindList::btnTodayClick));
    tools->addWidget(button(QStringLiteral("全部顾客提醒"), "btnAll", &TfrmMemberRemindList::btnAllClick));
    tools->addWidget(button(QStringLiteral("新增提醒"), "btnNew", &TfrmMemberRemindList::btnNewClick));
    tools->addWidget(button(QStringLiteral("修改提醒"), "btnEdit", &TfrmMemberRemindList::btnEditClick));
    tools->addWidget(button(QStringLiteral("删除提醒"), "btnDelete", &TfrmMemberRemindList::btnDeleteClick));
    tools->addWidget(button(QStringLiteral("提醒短信"), "btnSMS", &TfrmMemberRemindList::btnSMSClick));
    tools->addWidget(button(QStringLiteral("群发提醒短信"), "btnMassSMS", &TfrmMemberRemindList::btnMassSMSClick));
    tools->addWidget(button(QStringLiteral("消费历史"), "btnSaleLog", &TfrmMemberRemindList::btnSaleLogClick));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    tools->addWidget(close);
    tools->addStretch();

    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("cbMemberFilter"));
    m_filter->setMinimumWidth(220);
    // Filling the combo changes its index as well, so this fires during Prepare; FilterChanged
    // waits for m_ready.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { FilterChanged(); });
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("顾客"), this));
    filterRow->addWidget(m_filter);
    filterRow->addStretch();

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdReminds"));
    MemberGrid::Setup(m_grid, m_columns);
    m_grid->setColumnWidth(0, 160);
    m_grid->setColumnWidth(2, 90);
    m_grid->setColumnWidth(4, 140);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the grid has no current cell, and while it is being redrawn it need
        // not match the table yet.
        if (row >= 0 && row < m_reminds.rowCount())
            m_reminds.moveTo(row);
    });
    // The first click of the double click has already made the row current, so the edit opens on
    // the right reminder.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { btnEditClick(); });
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("lblFooter"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(filterRow);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);
    resize(900, 480);
}

void TfrmMemberRemindList::Prepare(int memberId, const QDate &date)
{
    try {
        m_captions = MemberRemindCaptions::Load(m_s.member);
    } catch (const Exception &e) {
        // Without captions the list is still loaded; the customer names are then blank.
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    MemberRemindCaptions::FillCombo(m_filter, m_captions, true);
    m_memberId = memberId;
    m_date = date;
    LoadReminds();
    // Set last, so that filling the filter combo above does not start a load of its own.
    m_ready = true;
}

void TfrmMemberRemindList::LoadReminds()
{
    // An edit still open is dropped before the rows under it are removed.
    m_reminds.cancel();
    m_reminds.emptyTable();
    try {
        // The service takes a real date, so MinDate stands in for "every date" when m_date is
        // invalid.
        m_s.member.LoadMemberRemind(m_memberId, m_reminds, m_date.isValid() ? m_date : TDM_Member::MinDate());
    } catch (const Exception &e) {
        // Rows that arrived before the failure are thrown away, so the grid shows an empty list
        // and not part of one.
        m_reminds.cancel();
        m_reminds.emptyTable();
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    m_reminds.first();
    refresh();
}

void TfrmMemberRemindList::refresh()
{
    MemberGrid::Fill(m_grid, m_reminds, m_columns);
    m_footer->setText(QStringLiteral("记录数：") + QString::number(m_reminds.rowCount()));
}

void TfrmMemberRemindList::btnTodayClick()
{
    // Keeps the customer chosen in the filter; 0 stands for all customers and is also used when
    // nothing is selected.
    m_memberId = m_filter->currentIndex() < 0 ? 0 : m_filter->currentData().toInt();
    m_date = m_s.context.BusinessDate();
    LoadReminds();
}

void TfrmMemberRemindList::btnAllClick()
{
    m_memberId = 0;
    m_date = QDate();
    LoadReminds();
}

void TfrmMemberRemindList::FilterChanged()
{
    if (!m_ready)
        return;
    // Choosing a customer lifts the date limit as well: after today's list, it shows that
    // customer's reminders of all dates.
    m_memberId = m_filter->currentIndex() < 0 ? 0 : m_filter->currentData().toInt();
    m_date = QDate();
    LoadReminds();
}

void TfrmMemberRemindList::btnNewClick()
{
    // Execute has already put the saved row into m_reminds, so a redraw is enough. No query runs,
    // so the new reminder appears whatever customer or date the list was loaded for.
    if (TfrmMemberRemindInfo::Execute(m_s, m_reminds, TfrmMemberRemindInfo::ModeNew, this) > 0)
        refresh();
}

void TfrmMemberRemindList::btnEditClick()
{
    if (m_reminds.isEmpty())
        return;
    // A result of 0 means nothing was saved and the row is unchanged, so no redraw is needed.
    if (TfrmMemberRemindInfo::Execute(m_s, m_reminds, TfrmMemberRemindInfo::ModeEdit, this) > 0)
        refresh();
}

void TfrmMemberRemindList::btnDeleteClick()
{
    if (m_reminds.isEmpty())
        return;
    if (MessageService::question(QStringLiteral("确定删除吗?"), MessageService::hintCaption(),
                                 MessageService::Buttons::OkCancel, this)
        != MessageService::Answer::Ok)
        return;
    try {
        // The stored reminder goes first, and the row leaves the list only when the service
        // reports a deletion, so the list does not drop a reminder that still exists.
        if (m_s.member.DeleteMemberRemind(m_reminds.asInteger(QStringLiteral("intID"))) > 0) {
            m_reminds.remove();
            refresh();
        }
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmMemberRemindList::sendOne(int row, bool interactive)
{
    // The reads below use the table's current row, so a mass sending leaves it on the last
    // reminder.
    m_reminds.moveTo(row);
    const QString mobile = m_s.member.GetMemberMobilePhone(m_reminds.asInteger(QStringLiteral("intMemberID")));
    const QString content = m_reminds.asString(QStringLiteral("vhrRemindContent")) + QLatin1Char(' ') + m_s.context.ShopName();
    // In a mass sending a customer without a mobile number is passed over silently; a single
    // sending goes on with an empty number list.
    if (!interactive && mobile.trimmed().isEmpty())
        return;
    QStringList numbers;
    if (!mobile.trimmed().isEmpty())
        numbers << mobile;
    m_s.sms.SendReminder(numbers, content, interactive);
}

void TfrmMemberRemindList::btnSMSClick()
{
    if (m_reminds.isEmpty())
        return;
    try {
        sendOne(m_reminds.currentRow(), true);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmMemberRemindList::btnMassSMSClick()
{
    if (m_reminds.isEmpty())
        return;
    // Taken once; sending neither adds nor removes rows, so it also serves as the total shown.
    const int count = m_reminds.rowCount();
    const QString total = QString::number(count);
    TfrmWaiting wait(this);
    auto showWait = [&](const QString &text) {
        wait.setWaitText(text);
        wait.show();
        if (OnWaitText)
            OnWaitText(text);
        // The loop holds up the event loop, so the wait window would not repaint without this.
        // User input stays out, so no click can delete or reload rows halfway through.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The placeholders are replaced as plain text: with 12 reminders this shows "(0/12)".
    showWait(QStringLiteral("正在群发短信,请稍等... (0/%0:s)").replace(QStringLiteral("%0:s"), total));
    try {
        for (int row = 0; row < count; ++row) {
            try {
                sendOne(row, false);
            } catch (const Exception &) {
                // One customer's failure does not stop the others.
            }
            // Counts reminders handled, not messages sent: those skipped or failed move it on too,
            // so it ends at 12/12.
            showWait(QStringLiteral("正在群发短信,请稍等... (%1:s/%0:s)")
                         .replace(QStringLiteral("%0:s"), total)
                         .replace(QStringLiteral("%1:s"), QString::number(row + 1)));
        }
    } catch (...) {
        // Exceptions other than Exception get past the inner handler; the wait window is closed
        // before they travel on.
        wait.close();
        throw;
    }
    // Closed before the message, so the wait window does not stand beside it.
    wait.close();
    MessageService::information(QStringLiteral("短信群发完成!"), MessageService::hintCaption(), this);
}

void TfrmMemberRemindList::btnSaleLogClick()
{
    if (m_reminds.isEmpty())
        return;
    // The history is looked up by name, so the name is taken out of the caption shown in the grid.
    const QString name = MemberRemindCaptions::NameOf(m_captions.value(m_reminds.asInteger(QStringLiteral("intMemberID"))));
    // An empty std::function would throw when called.
    if (ShowSaleLog)
        ShowSaleLog(name);
}

void TfrmMemberRemindList::Execute(const MemberFormServices &services, int memberId, const QDate &date, QWidget *parent)
{
    TfrmMemberRemindList list(services, parent);
    // The list is filled before exec, so the window opens with its reminders; it lives in this
    // frame until it is closed.
    list.Prepare(memberId, date);
    list.exec();
}

} // namespace quellix
