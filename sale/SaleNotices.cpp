/*
 * Tells the buyer about a settled bill by SMS and, for a member with a card, by WeChat.
 * AfterSettleNotify first rules out the cases with nothing to send, then builds the SMS text and
 * figures, hands the text to SendSaleSMS, and finally completes the WeChat parameters by the
 * card's sale type and posts them. SendSaleSMS shows its own errors and does not raise them again,
 * so an SMS that fails does not stop the WeChat message. Errors from building the figures do reach
 * the caller.
 */
#include "SaleNotices.h"

#include "core/common/ISMSClient.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

namespace quellix {

namespace {

constexpr int kNoticeMemberGuest = 3;
constexpr int kNoticeCountCard = 2;
constexpr int kNoticePackageCard = 3;
constexpr int kNoticeOneCustomer = 2;

void putNotice(QString &params, const char *name, const QString &value)
{
    Tvx_StrTools::SetParamValue(params, QString::fromLatin1(name), value);
}

QString noticeNumber(double value)
{
    return FloatToStr(value);
}

// Cuts the fraction off instead of rounding: 2.9 is written as 2.
QString noticeCount(double value)
{
    return QString::number(qint64(value));
}

QString noticeError(const std::exception &e)
{
    // The program's own exceptions carry their text as a QString; others are read from what() as
    // UTF-8.
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace

QString SaleNotices::MemberNoticeBase(const Bill &bill, const Card &card) const
{
    QString params;
    const QDateTime now = m_sources.Now();
    putNotice(params, "Time", now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    putNotice(params, "MemberID", QString::number(card.memberId));
    putNotice(params, "MemberCardID", QString::number(card.cardId));
    putNotice(params, "MemberName", card.memberName);
    putNotice(params, "MobilePhone", card.mobilePhone);
    putNotice(params, "CardNo", bill.buyerCardCode);
    putNotice(params, "ShopName", m_sources.ShopName());
    putNotice(params, "SaleType", QString::number(card.saleType));
    return params;
}

void SaleNotices::AfterSettleNotify(const Settings &settings, const Bill &bill, const Card &card)
{
    const bool weixin = settings.weixinOn;
    const bool member = bill.guestKind == kNoticeMemberGuest;
    QString content;
    // Left empty for guests who are not members; they leave below before anything is added or
    // posted.
    if (member && weixin)
        content = MemberNoticeBase(bill, card);
    // A mode of 0 or less turns the SMS off, but with WeChat on the work goes on, and SendSaleSMS
    // then ignores such a mode.
    if (settings.smsSendMode <= 0 && !weixin)
        return;
    const QString telephone = bill.buyerTel.trimmed();
    if (telephone.isEmpty() && !weixin)
        return;
    // The member's refusal of notices stops the WeChat message as well.
    if (card.cardId > 0 && !card.canSendNotifySMS.isNull() && card.canSendNotifySMS.toInt() <= 0)
        return;

    SettleSMS sms;
    if (!telephone.isEmpty() || weixin) {
        // Built even without a telephone when WeChat is on, because the message below takes its
        // times, paid and left figures from the same result.
        sms = m_sources.BuildSettleSMS({bill.billId, card.cardId, settings.cardCashConsumeSendSMS, bill.accountTime, telephone,
                                    bill.buyerName, bill.buyerCardCode});
        if (!telephone.isEmpty() && !sms.text.trimmed().isEmpty())
            SendSaleSMS(settings.smsSendMode, {telephone}, sms.text, card.cardId);
    }
    if (!member)
        return;
    // Read after the SMS step, so an error raised here comes when the SMS has already been dealt
    // with.
    const PaySummary summary = m_sources.GetBillPaySummary(bill.billId);
    if (card.saleType == kNoticeCountCard) {
        if (weixin) {
            putNotice(content, "ShouldPayTime", noticeNumber(sms.timesPaid));
            putNotice(content, "SaleTime", noticeCount(summary.timesPaid));
            putNotice(content, "BalanceTime", noticeCount(summary.timesLeft));
            putNotice(content, "AddCent", noticeNumber(summary.points));
        }
    } else if (card.saleType == kNoticePackageCard) {
        if (weixin) {
            putNotice(content, "ShouldPayMoney", noticeNumber(sms.cardPaid));
            putNotice(content, "ShouldItemTimePayItems", noticeNumber(sms.timesPaid));
            putNotice(content, "SaleMoney", noticeNumber(summary.cardPaid + summary.countedReceived));
            putNotice(content, "BalanceMoney", noticeNumber(sms.moneyLeft));
            putNotice(content, "BalanceTime", noticeNumber(sms.timesLeft));
            putNotice(content, "AddCent", noticeNumber(summary.points));
        }
    } else {
        // A money card tells only of a payment from the card above the limit.
        if (!(summary.cardPaid > 0 && summary.cardPaid > settings.sendSMSLimitMinMoney))
            return;
        // The limit is tested after the SMS step, so it holds back only the WeChat message. The
        // payment must be above it: with a limit of 100, exactly 100 paid from the card posts
        // nothing.
        if (weixin) {
            putNotice(content, "ShouldPayMoney", noticeNumber(sms.cardPaid));
            putNotice(content, "SaleMoney", noticeNumber(summary.cardPaid + summary.countedReceived));
            putNotice(content, "BalanceMoney", noticeNumber(summary.balance));
            putNotice(content, "AddCent", noticeNumber(summary.points));
        }
    }
    // A member without a bound card has filled parameters by now but gets no message.
    if (weixin && card.cardId > 0) {
        putNotice(content, "Remark", settings.weixinRemark);
        m_sources.PostWeixinMessage(1, card.memberId, content);
    }
}

void SaleNotices::SendSaleSMS(int sendMode, const QStringList &numbers, const QString &text, int cardId)
{
    const auto show = [this](const QString &message) { m_dialogs.Show(message); };
    const auto ask = [this](const QString &question) { return m_dialogs.Ask(question); };
    // Copies, because the editor of mode 3 may change both the numbers and the text.
    QStringList list = numbers;
    QString content = text;
    try {
        // Mode 1 sends at once, 2 asks first, 3 opens the editor, and other values send nothing.
        if (sendMode == 2) {
            if (!ask(QStringLiteral("是否发送短信？")))
                return;
        } else if (sendMode == 3) {
            if (!m_dialogs.EditSMS(list, content, QStringLiteral("在【系统运行参数】中可以设置【结算后是否发送短信】.")))
                return;
        } else if (sendMode != 1) {
            return;
        }
        // Checked after the editor, where the numbers may have been removed. One number that is
        // not blank is enough to go on.
        bool anyNumber = false;
        for (const QString &n : std::as_const(list))
            anyNumber = anyNumber || !n.trimmed().isEmpty();
        if (!anyNumber) {
            show(QStringLiteral("没有发现电话号码 !"));
            return;
        }
        if (content.isEmpty() && !ask(QStringLiteral("没有短信内容，是否继续发送？")))
            return;
        const QString category = m_sources.MakeMsgCateParam(kNoticeOneCustomer);
        // The account status is refreshed only when not logged in, and before it is read to choose
        // the outcome below.
        if (!m_sms.LoggedIn())
            m_sms.RefreshAccountStatus();
        switch (m_sms.AccountStatus()) {
        case 0:
            show(QStringLiteral("短信账户尚未开通 !"));
            return;
        case 1: {
            double charged = 0;
            int sent = 0;
            m_sms.SendSMS(category, list, charged, sent, content);
            // The card's count grows by the number reported as sent, not by the length of the
            // list. An error from SendSMS skips this step.
            if (cardId > 0)
                m_sources.AddNotifySMSCount(cardId, sent);
            show(QStringLiteral("短信发送完成!"));
            return;
        }
        default:
            show(QStringLiteral("短信账户不可用"));
            return;
        }
    } catch (const std::exception &e) {
        // The settlement is complete; an SMS that did not go is only told.
        show(noticeError(e));
    }
}

} // namespace quellix
