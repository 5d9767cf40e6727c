// Sending through the SMS service: a logged-in shop submits one text to at
// most 100 numbers; every number is recorded with the units charged, which
// come off the account. A long text costs one unit per started piece of the
// word limit, the signature (in brackets) included.
#include "MemberServiceData.h"
#include "SMSServiceStore.h"
#include "ServerStore.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>

namespace quellix {
namespace {
namespace file_SMSOperate_Send {

constexpr int kMaxSMSNumbers = 100;


int smsPiecesOf(ServerStore &store, const QString &content, const QString &sign)
{
    int limit = store.value(SMSServiceStore::maxWordsKey(), QStringLiteral("70")).toInt();
    const int org = store.value(SMSServiceStore::maxWordsOrgKey()).toInt();
    if (!sign.isEmpty() && org > 0)
        limit = org;
    const qsizetype length = content.size() + (sign.isEmpty() ? 0 : sign.size() + 2);
    if (limit <= 0)
        return 1;
    return std::max<int>(1, int((length + limit - 1) / limit));
}

SoapResult smsSendTo(const SoapCall &call, const QString &context)
{
    ServerStore &store = call.server->store();
    SMSServiceStore::requireLogin(call);
    QStringList numbers;
    for (const QString &n : call.arg(QStringLiteral("sDestSet")).split(QLatin1Char(',')))
        if (!n.trimmed().isEmpty())
            numbers.append(n.trimmed());
    if (numbers.size() > kMaxSMSNumbers)
        return SoapResult::text(SMSServiceStore::result(false, QStringLiteral("一次提交的号码不能超过100个")));
    if (store.value(SMSServiceStore::accountStatusKey(), QStringLiteral("1")) != QStringLiteral("1"))
        return SoapResult::text(SMSServiceStore::result(false, QStringLiteral("短信账户不可用")));
    const QString content = call.arg(QStringLiteral("sContent"));
    const QString sign = Tvx_StrTools::GetParamValue(context, QStringLiteral("SMSTailSign"));
    const int points = smsPiecesOf(store, content, sign) * int(numbers.size());
    // The balance is the chain's of the serial the session logged in with.
    const QString chain = SMSServiceStore::chainOf(call);
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const int each = numbers.isEmpty() ? 0 : points / int(numbers.size());
    // The points paid and the texts sent are one write: a disk that fills
    // in between keeps neither, and the shop is refused with nothing paid.
    const bool paid = store.withDatabase([&](const QSqlDatabase &db) {
        SMSServiceStore::ensureTables(db);
        MemberServiceData::Transaction tx(db);
        const int surplus = SMSServiceStore::surplus(store, chain);
        if (points > surplus)
            return false;
        store.setValue(SMSServiceStore::surplusKey(chain), QString::number(surplus - points));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select ifnull(max(intBatch), 0) + 1 from SMS_Sent")))
            throw std::runtime_error(q.lastError().text().toStdString());
        const int batch = q.next() ? q.value(0).toInt() : 1;
        q.prepare(QStringLiteral("insert into SMS_Sent (intBatch, vhrNumber, vhrContent, vhrContext, intPoints, dtmSendTime,"
                                 " vhrChain) values (?, ?, ?, ?, ?, ?, ?)"));
        for (const QString &number : std::as_const(numbers)) {
            q.addBindValue(batch);
            q.addBindValue(number);
            q.addBindValue(content);
            q.addBindValue(context);
            q.addBindValue(each);
            q.addBindValue(now);
            q.addBindValue(chain);
            if (!q.exec())
                throw std::runtime_error(q.lastError().text().toStdString());
        }
        tx.commit();
        return true;
    });
    if (!paid)
        return SoapResult::text(SMSServiceStore::result(false, QStringLiteral("短信余额不足")));

    const QString inner = QStringLiteral("<SendResult SendCount=\"%1\" DescPoints=\"%2\"/>").arg(numbers.size()).arg(points) +
                          SMSServiceStore::accountStatusElement(store, chain);
    return SoapResult::text(SMSServiceStore::result(true, QString(), inner));
}

SoapResult smsSendSMS2(const SoapCall &call) { return smsSendTo(call, call.arg(QStringLiteral("sContext"))); }

// The older form without a context; its reply is not read by the shop.
SoapResult smsSendSMS(const SoapCall &call) { return smsSendTo(call, QString()); }

using R = SoapOperationRegistry::Registration;
const R smsSend2(SMSServiceStore::Service, "SendSMS_2", smsSendSMS2);
const R smsSend(SMSServiceStore::Service, "SendSMS", smsSendSMS);

} // namespace file_SMSOperate_Send
} // namespace
} // namespace quellix
