/*
 * Fills in what differs between two card reminders, one by money and one by remaining uses, on top
 * of an inherited window that supplies the range fields, the rows and the status label. The mode
 * fixed in the constructor picks the captions, the last value column, the limit and the SMS
 * wording. ShowBalanceRemind writes the limit into the upper field before run(), since Load takes
 * its range from the text of both fields.
 */
#include "TfrmMemberCardBalanceRemind.h"

#include "members/MemberReminderLists.h"

#include <QLabel>
#include <QLineEdit>

namespace quellix {

namespace {

MemberRemindWindow::Captions balanceCaptions(bool money)
{
    MemberRemindWindow::Captions c;
    c.objectName = QStringLiteral("frmMemberCardBalanceRemind");
    c.title = money ? QStringLiteral("会员卡余额提醒") : QStringLiteral("会员卡剩余次数提醒");
    c.range = money ? QStringLiteral("会员卡余额(元)：") : QStringLiteral("会员卡次数(次)：");
    c.sendOne = money ? QStringLiteral("发余额短信") : QStringLiteral("发次数短信");
    c.sendAll = money ? QStringLiteral("群发余额短信") : QStringLiteral("群发次数短信");
    c.hint = money ? QStringLiteral("在系统运行参数中，可以设置会员卡余额提醒的最小金额")
                   : QStringLiteral("在系统运行参数中，可以设置会员卡剩余次数提醒的最小次数");
    c.editWidth = 80;
    c.statusLine = true;
    return c;
}

} // namespace

// Any mode but 2 counts as 1, so a mode of 0 opens the money variant. The captions test the raw
// parameter because m_mode is not set until the base class is built; both tests must agree, or the
// title and the columns would describe different cards.
TfrmMemberCardBalanceRemind::TfrmMemberCardBalanceRemind(MemberFormServices services, int mode, QWidget *parent)
    : MemberRemindWindow(std::move(services), balanceCaptions(mode != 2), parent), m_mode(mode == 2 ? 2 : 1)
{
    const bool money = m_mode == 1;
    QList<MemberGrid::Column> columns = {{QStringLiteral("vhrCardNO"), QStringLiteral("会员卡号"), {}},
                                         {QStringLiteral("vhrCardTypeName"), QStringLiteral("会员卡类型"), {}},
                                         {QStringLiteral("vhrMemberName"), QStringLiteral("姓名"), {}},
                                         {QStringLiteral("vhrSex"), QStringLiteral("性别"), {}},
                                         {QStringLiteral("vhrTel"), QStringLiteral("联系电话"), {}},
                                         {QStringLiteral("vhrMobilePhone"), QStringLiteral("移动电话"), {}}};
    if (money)
        columns.append({QStringLiteral("Balance"), QStringLiteral("余额"), {}});
    else
        columns.append({QStringLiteral("intTime"), QStringLiteral("剩余次数"), {}});
    columns.append({QStringLiteral("JF"), QStringLiteral("积分"), {}});
    setColumns(columns, QStringLiteral("grdCards"));
    resize(900, 560);
}

void TfrmMemberCardBalanceRemind::ShowBalanceRemind(const MemberFormServices &services, int mode, QWidget *parent)
{
    TfrmMemberCardBalanceRemind window(services, mode, parent);
    const double limit = window.m_mode == 1 ? (services.settings.RemindMinBalance())
                                            : (services.settings.RemindMinTime());
    // An unset limit (-1) leaves the field empty: "没有设置提醒".
    window.m_end->setText(limit < 0 ? QString() : QString::number(limit));
    window.run();
}

void TfrmMemberCardBalanceRemind::Load()
{
    QString status;
    // The grid is redrawn only after a successful load, but the status is written either way, so a
    // refused range can still be explained.
    if (m_s.reminderLists.LoadBalanceCards(m_mode, m_begin->text(), m_end->text(), m_rows, status))
        refresh();
    m_status->setText(status);
}

QString TfrmMemberCardBalanceRemind::SMSText(const QString &cardNo) const
{
    const QString text = m_mode == 1 ? QStringLiteral("你的会员卡%1余额不足,请充值.")
                                     : QStringLiteral("你的会员卡%1剩余次数不足,请充值.");
    // The shop name follows with no separator: card 1001 in mode 1 gives "你的会员卡1001余额不足,请充值." and
    // then the name.
    return text.arg(cardNo) + (m_s.context.ShopName());
}

QString TfrmMemberCardBalanceRemind::currentText() const
{
    return SMSText(m_rows.asString(QStringLiteral("vhrCardNO")));
}

// One text serves many cards, so the number is left out: "你的会员卡余额不足,请充值." plus the shop name.
QString TfrmMemberCardBalanceRemind::allText() const { return SMSText(QString()); }

} // namespace quellix
