/*
 * Finds customers by how many days they have stayed away and words the SMS that invites them back,
 * on top of the window the base class lays out. Load turns the two day fields into bounds and has
 * the reminder lists fill m_rows. ShowKind then sets a card filter on those same rows and redraws,
 * so switching the kind runs no new query. Sorting by header click also works on the loaded rows.
 */
#include "TfrmMemberNoSaleRemind.h"

#include "core/tools/Exceptions.h"
#include "members/MemberReminderLists.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// An empty bound is open (-1); anything else must be a whole number.
int daysOf(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    // toInt gives 0 for bad text, so without the flag "3.5" or "abc" would pass as a bound of 0
    // days.
    const int v = text.toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("天数数值有误"));
    return v;
}

MemberRemindWindow::Captions noSaleCaptions()
{
    MemberRemindWindow::Captions c;
    c.objectName = QStringLiteral("frmMemberNoSaleRemind");
    c.title = QStringLiteral("顾客久未来消费提醒");
    c.range = QStringLiteral("  未来店天数(天)：");
    c.sendOne = QStringLiteral("发未来店短信");
    c.sendAll = QStringLiteral("群发未来店短信");
    c.hint = QStringLiteral("在系统运行参数中，可以设置提醒天数。");
    c.editWidth = 60;
    return c;
}

} // namespace

TfrmMemberNoSaleRemind::TfrmMemberNoSaleRemind(MemberFormServices services, QWidget *parent)
    : MemberRemindWindow(std::move(services), noSaleCaptions(), parent), m_kind(new QButtonGroup(this))
{
    // The kinds stand after the commands, before the bar's closing stretch.
    m_bar->insertSpacing(m_bar->count() - 1, 12);
    const QStringList kinds{QStringLiteral("所有顾客"), QStringLiteral("办卡顾客"), QStringLiteral("无卡顾客")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *radio = new QRadioButton(kinds[i], this);
        // The button id is the kind that ShowKind takes, so the order of the captions matters.
        m_kind->addButton(radio, i);
        // The index is read again each time because every insert moves the closing stretch one
        // place on.
        m_bar->insertWidget(m_bar->count() - 1, radio);
    }
    m_kind->button(0)->setChecked(true);
    // idClicked answers user clicks, not setChecked, so ShowKind can check a button itself without
    // being called again.
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int id) { ShowKind(id); });

    setColumns({{QStringLiteral("vhrCode"), QStringLiteral("顾客编码"), {}},
                {QStringLiteral("vhrName"), QStringLiteral("顾客姓名"), {}},
                {QStringLiteral("vhrCardNO"), QStringLiteral("会员卡号"), {}},
                {QStringLiteral("vhrSex"), QStringLiteral("性别"), {}},
                {QStringLiteral("vhrMobilePhone"), QStringLiteral("移动电话"), {}},
                {QStringLiteral("vhrTel"), QStringLiteral("联系电话"), {}},
                {QStringLiteral("dtmCreateTime"), QStringLiteral("建档日期"), &MemberGrid::DateText},
                {QStringLiteral("dtmLastSaleDate"), QStringLiteral("最后消费日期"), &MemberGrid::DateText},
                {QStringLiteral("intDays"), QStringLiteral("未来店天数"), {}},
                {QStringLiteral("txtRemark"), QStringLiteral("备注"), {}}},
               QStringLiteral("grdMembers"));
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!m_rows.isActive())
            return;
        const QString field = m_columns.at(column).field;
        m_rows.setSortedField(field, m_rows.sort() == field);
        refresh();
    });
    resize(1000, 560);
}

void TfrmMemberNoSaleRemind::ShowNoSaleRemind(const MemberFormServices &services, QWidget *parent)
{
    TfrmMemberNoSaleRemind window(services, parent);
    const int limit = services.settings.RemindNoSaleMinDay();
    // A negative limit leaves the field empty; written out as "-1" it would look like a typed
    // number.
    window.m_begin->setText(limit < 0 ? QString() : QString::number(limit));
    window.run();
}

void TfrmMemberNoSaleRemind::Load()
{
    // One bound is enough: "30" and an empty field become 30 and -1, thirty days or more.
    if (m_begin->text().trimmed().isEmpty() && m_end->text().trimmed().isEmpty())
        throw Exception(QStringLiteral("请输入未来店天数的有效范围."));
    const QDate today = m_s.context.BusinessDate();
    // A bad number throws before the call is made, so the rows of the last load stay.
    m_s.reminderLists.LoadNoSaleMembers(today, daysOf(m_begin), daysOf(m_end), m_rows);
    // New rows get the kind already chosen; ShowKind also does the redraw.
    ShowKind(m_kind->checkedId());
}

void TfrmMemberNoSaleRemind::ShowKind(int kind)
{
    // Done before the check for loaded rows, so a kind picked early is still found by the next
    // Load.
    if (m_kind->checkedId() != kind)
        m_kind->button(kind)->setChecked(true);
    if (!m_rows.isActive())
        return;
    if (kind == 0)
        m_rows.setFilter({});
    else
        m_rows.setFilter([kind](const MemRow &row) {
            // For a row with a card number isEmpty() is false, which equals (kind == 2) for kind 1
            // and not for kind 2; a row without one gives the reverse.
            return row.asString(QStringLiteral("vhrCardNO")).isEmpty() == (kind == 2);
        });
    refresh();
}

QString TfrmMemberNoSaleRemind::SMSText(const QString &absence) const
{
    // The shop name is joined on after arg(), so a "%1" inside it would stay as it is.
    return QStringLiteral("你好，你有%1未到我店消费，我们恭候你的光临.").arg(absence) +
           (m_s.context.ShopName());
}

QString TfrmMemberNoSaleRemind::currentText() const
{
    return SMSText(m_rows.asString(QStringLiteral("intDays")) + QStringLiteral("天"));
}

// One text serves all recipients, so it names no number of days.
QString TfrmMemberNoSaleRemind::allText() const { return SMSText(QStringLiteral("很长时间")); }

} // namespace quellix
