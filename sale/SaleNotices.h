#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quellix {

class ISMSClient;

// The notices after a settled bill: an SMS to the bill's telephone through
// the SMS client and, for members, a WeChat message through the server. No
// path here can fail the settlement: the SMS side shows its errors and
// swallows them, and the WeChat message is not awaited. Only the figures of
// the bill (BuildSettleSMS, GetBillPaySummary) raise, as they would have in
// the settlement itself.
class SaleNotices
{
public:
    // The settlement SMS text and the card figures it was built from.
    struct SettleSMS
    {
        QString text;
        double timesLeft = 0;
        double moneyLeft = 0;
        double timesPaid = 0;
        double cardPaid = 0;
    };
    // The bill's payment summary.
    struct PaySummary
    {
        double cardPaid = 0;        // stored-value card
        double points = 0;
        double countedReceived = 0; // counted settlement received
        double timesLeft = 0;
        double timesPaid = 0;
        double balance = 0;
    };
    // What BuildSettleSMS is given.
    struct SMSInput
    {
        int billId = 0;
        int cardId = 0;
        bool cardCashConsumeSendSMS = false;
        QDateTime accountTime;
        QString telephone;
        QString buyerName;
        QString cardCode;
    };

    // What the notices read and send beyond the SMS client: the server's
    // WeChat message (not awaited), the bill's figures, the message category,
    // the card's notice count, the business clock and the shop's name.
    class ISources
    {
    public:
        virtual ~ISources() = default;
        virtual void PostWeixinMessage(int sendKind, int id, const QString &content) = 0;
        virtual SettleSMS BuildSettleSMS(const SMSInput &input) = 0;
        virtual PaySummary GetBillPaySummary(int billId) = 0;
        virtual QString MakeMsgCateParam(int category) = 0;
        virtual void AddNotifySMSCount(int cardId, int count) = 0;
        virtual QDateTime Now() = 0;
        virtual QString ShopName() = 0;
    };
    // The window's dialogs: a yes/no question (caption "提示"), the SMS
    // editor (false unless confirmed; the numbers and text may change) and a
    // message.
    class IDialogs
    {
    public:
        virtual ~IDialogs() = default;
        virtual bool Ask(const QString &question) = 0;
        virtual bool EditSMS(QStringList &numbers, QString &text, const QString &hint) = 0;
        virtual void Show(const QString &text) = 0;
    };

    // The settings and run parameters the cashier read.
    struct Settings
    {
        int smsSendMode = 0;              // AfterAccountSMS_SendMode
        bool weixinOn = false;            // AfterSaleBillSendWeiXin
        QString weixinRemark;             // WeiXinMsgRemark
        double sendSMSLimitMinMoney = 0;  // SendSaleSMSLimitMinMoney
        bool cardCashConsumeSendSMS = false;
    };
    // The settled bill as the window holds it.
    struct Bill
    {
        int billId = 0;
        QString buyerTel;
        QString buyerName;
        QString buyerCardCode;
        QDateTime accountTime;
        int guestKind = 0;   // 3: member
    };
    // The bound card (id 0: none).
    struct Card
    {
        int cardId = 0;
        int memberId = 0;
        QString memberName;
        QString mobilePhone;
        int saleType = 0;
        QVariant canSendNotifySMS;   // null: not stated
    };

    SaleNotices(ISources &sources, IDialogs &dialogs, ISMSClient &sms)
        : m_sources(sources), m_dialogs(dialogs), m_sms(sms)
    {
    }

    // The decision and both notices; once after every settlement.
    void AfterSettleNotify(const Settings &settings, const Bill &bill, const Card &card);
    // One SMS text to the numbers by the send mode.
    void SendSaleSMS(int sendMode, const QStringList &numbers, const QString &text, int cardId);

    // The WeChat parameter string's keys sent for every member.
    QString MemberNoticeBase(const Bill &bill, const Card &card) const;

private:
    ISources &m_sources;
    IDialogs &m_dialogs;
    ISMSClient &m_sms;
};

} // namespace quellix
