#include "TfrmMemberCardBalanceRemind.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/MemberReminderLists.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

TfrmMemberCardBalanceRemind::TfrmMemberCardBalanceRemind(MemberFormServices services, int mode, QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_mode(mode == 2 ? 2 : 1), m_begin(new QLineEdit(this)),
      m_end(new QLineEdit(this)), m_status(new QLabel(this)), m_grid(new QTableWidget(this))
{
    const bool money = m_mode == 1;
    setObjectName(QStringLiteral("frmMemberCardBalanceRemind"));
    setWindowTitle(money ? QStringLiteral("会员卡余额提醒") : QStringLiteral("会员卡剩余次数提醒"));
    m_begin->setObjectName(QStringLiteral("edtBegin"));
    m_end->setObjectName(QStringLiteral("edtEnd"));
    m_status->setObjectName(QStringLiteral("lblStatus"));
    for (QLineEdit *e : {m_begin, m_end})
        e->setFixedWidth(80);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(money ? QStringLiteral("会员卡余额(元)：") : QStringLiteral("会员卡次数(次)："), this));
    bar->addWidget(m_begin);
    bar->addWidget(new QLabel(QStringLiteral("到"), this));
    bar->addWidget(m_end);
    MemberGrid::AddCommands(this, bar, {
        {QStringLiteral("查找"), [this] { Load(); }},
        {money ? QStringLiteral("发余额短信") : QStringLiteral("发次数短信"), [this] { SendCurrent(); }},
        {money ? QStringLiteral("群发余额短信") : QStringLiteral("群发次数短信"), [this] { SendAll(); }},
        {QStringLiteral("关闭"), [this] { reject(); }}});
    bar->addStretch();

    m_columns = {{QStringLiteral("vhrCardNO"), QStringLiteral("会员卡号"), {}},
                 {QStringLiteral("vhrCardTypeName"), QStringLiteral("会员卡类型"), {}},
                 {QStringLiteral("vhrMemberName"), QStringLiteral("姓名"), {}},
                 {QStringLiteral("vhrSex"), QStringLiteral("性别"), {}},
                 {QStringLiteral("vhrTel"), QStringLiteral("联系电话"), {}},
                 {QStringLiteral("vhrMobilePhone"), QStringLiteral("移动电话"), {}}};
    if (money)
        m_columns.append({QStringLiteral("Balance"), QStringLiteral("余额"), {}});
    else
        m_columns.append({QStringLiteral("intTime"), QStringLiteral("剩余次数"), {}});
    m_columns.append({QStringLiteral("JF"), QStringLiteral("积分"), {}});
    m_grid->setObjectName(QStringLiteral("grdCards"));
    MemberGrid::Setup(m_grid, m_columns);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_cards.rowCount())
            m_cards.moveTo(row);
    });

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(m_status, 1);
    status->addWidget(new QLabel(money ? QStringLiteral("在系统运行参数中，可以设置会员卡余额提醒的最小金额")
                                       : QStringLiteral("在系统运行参数中，可以设置会员卡剩余次数提醒的最小次数"),
                                 this));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(status);
    resize(900, 560);
}

void TfrmMemberCardBalanceRemind::ShowBalanceRemind(const MemberFormServices &services, int mode, QWidget *parent)
{
    TfrmMemberCardBalanceRemind window(services, mode, parent);
    const double limit = window.m_mode == 1 ? (services.RemindMinBalance ? services.RemindMinBalance() : -1)
                                            : (services.RemindMinTime ? services.RemindMinTime() : -1);
    // An unset limit (-1) leaves the field empty: "没有设置提醒".
    window.m_end->setText(limit < 0 ? QString() : QString::number(limit));
    MemberGrid::Run(&window, [&window] { window.Load(); });
    window.exec();
}

void TfrmMemberCardBalanceRemind::Load()
{
    QString status;
    if (m_s.reminderLists->LoadBalanceCards(m_mode, m_begin->text(), m_end->text(), m_cards, status))
        refresh();
    m_status->setText(status);
}

void TfrmMemberCardBalanceRemind::refresh() { MemberGrid::Fill(m_grid, m_cards, m_columns); }

QString TfrmMemberCardBalanceRemind::SMSText(const QString &cardNo) const
{
    const QString text = m_mode == 1 ? QStringLiteral("你的会员卡%1余额不足,请充值.")
                                     : QStringLiteral("你的会员卡%1剩余次数不足,请充值.");
    return text.arg(cardNo) + (m_s.ShopName ? m_s.ShopName() : QString());
}

void TfrmMemberCardBalanceRemind::SendCurrent()
{
    if (!m_cards.isActive() || m_cards.isEmpty() || !m_s.SendReminderSMS)
        return;
    const QString mobile = m_cards.asString(QStringLiteral("vhrMobilePhone"));
    m_s.SendReminderSMS(QStringList{mobile}, SMSText(m_cards.asString(QStringLiteral("vhrCardNO"))), true);
}

void TfrmMemberCardBalanceRemind::SendAll()
{
    if (!m_cards.isActive() || m_cards.isEmpty() || !m_s.SendReminderSMS)
        return;
    const QStringList mobiles = MemberGrid::Mobiles(m_cards, QStringLiteral("vhrMobilePhone"));
    m_s.SendReminderSMS(mobiles, SMSText(QString()), true);
}

} // namespace quellix
