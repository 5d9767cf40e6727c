#include "TfrmMemberNoSaleRemind.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/MemberReminderLists.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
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
    const int v = text.toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()));
    return v;
}

} // namespace

TfrmMemberNoSaleRemind::TfrmMemberNoSaleRemind(MemberFormServices services, QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_begin(new QLineEdit(this)), m_end(new QLineEdit(this)),
      m_kind(new QButtonGroup(this)), m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("frmMemberNoSaleRemind"));
    setWindowTitle(QStringLiteral("顾客久未来消费提醒"));
    m_begin->setObjectName(QStringLiteral("edtBegin"));
    m_end->setObjectName(QStringLiteral("edtEnd"));
    for (QLineEdit *e : {m_begin, m_end})
        e->setFixedWidth(60);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("  未来店天数(天)："), this));
    bar->addWidget(m_begin);
    bar->addWidget(new QLabel(QStringLiteral("到"), this));
    bar->addWidget(m_end);
    MemberGrid::AddCommands(this, bar, {
        {QStringLiteral("查找"), [this] { Load(); }},
        {QStringLiteral("发未来店短信"), [this] { SendCurrent(); }},
        {QStringLiteral("群发未来店短信"), [this] { SendAll(); }},
        {QStringLiteral("关闭"), [this] { reject(); }}});
    bar->addSpacing(12);
    const QStringList kinds{QStringLiteral("所有顾客"), QStringLiteral("办卡顾客"), QStringLiteral("无卡顾客")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *radio = new QRadioButton(kinds[i], this);
        m_kind->addButton(radio, i);
        bar->addWidget(radio);
    }
    m_kind->button(0)->setChecked(true);
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int id) { ShowKind(id); });
    bar->addStretch();

    m_columns = {{QStringLiteral("vhrCode"), QStringLiteral("顾客编码"), {}},
                 {QStringLiteral("vhrName"), QStringLiteral("顾客姓名"), {}},
                 {QStringLiteral("vhrCardNO"), QStringLiteral("会员卡号"), {}},
                 {QStringLiteral("vhrSex"), QStringLiteral("性别"), {}},
                 {QStringLiteral("vhrMobilePhone"), QStringLiteral("移动电话"), {}},
                 {QStringLiteral("vhrTel"), QStringLiteral("联系电话"), {}},
                 {QStringLiteral("dtmCreateTime"), QStringLiteral("建档日期"), &MemberGrid::DateText},
                 {QStringLiteral("dtmLastSaleDate"), QStringLiteral("最后消费日期"), &MemberGrid::DateText},
                 {QStringLiteral("intDays"), QStringLiteral("未来店天数"), {}},
                 {QStringLiteral("txtRemark"), QStringLiteral("备注"), {}}};
    m_grid->setObjectName(QStringLiteral("grdMembers"));
    MemberGrid::Setup(m_grid, m_columns);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_members.rowCount())
            m_members.moveTo(row);
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!m_members.isActive())
            return;
        const QString field = m_columns.at(column).field;
        m_members.setSortedField(field, m_members.sort() == field);
        refresh();
    });

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("在系统运行参数中，可以设置提醒天数。"), this), 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(status);
    resize(1000, 560);
}

void TfrmMemberNoSaleRemind::ShowNoSaleRemind(const MemberFormServices &services, QWidget *parent)
{
    TfrmMemberNoSaleRemind window(services, parent);
    const int limit = services.RemindNoSaleMinDay ? services.RemindNoSaleMinDay() : -1;
    window.m_begin->setText(limit < 0 ? QString() : QString::number(limit));
    MemberGrid::Run(&window, [&window] { window.Load(); });
    window.exec();
}

void TfrmMemberNoSaleRemind::Load()
{
    if (m_begin->text().trimmed().isEmpty() && m_end->text().trimmed().isEmpty())
        throw Exception(QStringLiteral("请输入未来店天数的有效范围."));
    const QDate today = m_s.BusinessDate ? m_s.BusinessDate() : QDate::currentDate();
    m_s.reminderLists->LoadNoSaleMembers(today, daysOf(m_begin), daysOf(m_end), m_members);
    ShowKind(m_kind->checkedId());
}

void TfrmMemberNoSaleRemind::ShowKind(int kind)
{
    if (m_kind->checkedId() != kind)
        m_kind->button(kind)->setChecked(true);
    if (!m_members.isActive())
        return;
    if (kind == 0)
        m_members.setFilter({});
    else
        m_members.setFilter([kind](const MemRow &row) {
            return row.asString(QStringLiteral("vhrCardNO")).isEmpty() == (kind == 2);
        });
    refresh();
}

void TfrmMemberNoSaleRemind::refresh() { MemberGrid::Fill(m_grid, m_members, m_columns); }

QString TfrmMemberNoSaleRemind::SMSText(const QString &absence) const
{
    return QStringLiteral("你好，你有%1未到我店消费，我们恭候你的光临.").arg(absence) +
           (m_s.ShopName ? m_s.ShopName() : QString());
}

void TfrmMemberNoSaleRemind::SendCurrent()
{
    if (!m_members.isActive() || m_members.isEmpty() || !m_s.SendReminderSMS)
        return;
    m_s.SendReminderSMS(QStringList{m_members.asString(QStringLiteral("vhrMobilePhone"))},
                        SMSText(m_members.asString(QStringLiteral("intDays")) + QStringLiteral("天")), true);
}

void TfrmMemberNoSaleRemind::SendAll()
{
    if (!m_members.isActive() || m_members.isEmpty() || !m_s.SendReminderSMS)
        return;
    const QStringList mobiles = MemberGrid::Mobiles(m_members, QStringLiteral("vhrMobilePhone"));
    m_s.SendReminderSMS(mobiles, SMSText(QStringLiteral("很长时间")), true);
}

} // namespace quellix
