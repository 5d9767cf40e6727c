/*
 * Fetches the cards the server reports as due, charges them one request at a time and writes each
 * booked charge to the shop's record. FindDueCards fills the list that Charge empties, so it has
 * to run first. Both reach the server through Call, which turns a refusal into an Exception.
 * Charge keeps a failed card in the list and repeats it under the same booking key until it
 * succeeds or Stop is called.
 */
#include "ServiceChargeRun.h"

#include "ReplyFieldText.h"
#include "core/data/MemTable.h"
#include "core/data/NamedRecordSet.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/TDateTime.h"
#include "core/tools/Tvx_StrTools.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

namespace quellix {

namespace {

// Only the first ten characters are read, so a stamp with a time after the date gives that date;
// empty or malformed text gives an invalid QDate.
QDate serviceChargeDate(const QString &text) { return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")); }

// A card row of the server's reply (fields it does not carry stay empty).
ServiceChargeRun::DueCard serviceChargeCard(const MemTable &t)
{
    const auto text = [&t](const char *name) { return ReplyFieldText(t, name); };
    ServiceChargeRun::DueCard c;
    // Empty text converts to 0 here and for the money below, so a field the server left out raises
    // nothing.
    c.cardId = text("intCardID").toInt();
    c.cardNo = text("vhrCardNo");
    c.cardType = text("vhrCardType");
    c.memberName = text("vhrMemberName");
    c.mobile = text("vhrMobilePhone");
    c.deductDate = serviceChargeDate(text("dtmDeductDate"));
    c.priorDate = serviceChargeDate(text("dtmPriorDate"));
    c.money = text("decMoney").toDouble();
    return c;
}

} // namespace

QString ServiceChargeRun::DefaultSMSTemplate()
{
    return QStringLiteral("尊敬的 {MemberName} 您好，您在本店的会员卡 {CardNo} 本次从卡金里扣除服务费 {Money} 元，欢迎您的再次光临，{ShopName}");
}

ServiceChargeRun::ServiceChargeRun(Services services) : m_s(std::move(services)) {}

QDomDocument ServiceChargeRun::Call(const QString &verb, const QString &params) const
{
    const QDomDocument reply = m_s.neighbours.RemoteCall(verb, params);
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        throw Exception(cause);
    return reply;
}

void ServiceChargeRun::ReadRecords(DbConnection &db, const QDate &from, const QDate &to, MemTable &rows)
{
    QString sql = QStringLiteral("select vhrCardNo, vhrCardType, vhrMemberName, dtmBillDate, dtmChargeDate, dtmTime, decMoney "
                                 "from Card_ServiceChargeRecord");
    QVariantList params;
    if (from.isValid()) {
        // Business dates are kept as midnight stamps (or bare dates): a
        // half-open range up to the day after the end, in bounds either form
        // falls within.
        sql += QStringLiteral(" where dtmBillDate>=? and dtmBillDate<?");
        // From the 1st to the 3rd binds midnight of the 1st and midnight of the 4th, so any hour
        // of the 3rd is included and the 4th is not. Only `from` is tested, so a valid `from`
        // needs a valid `to` with it.
        params << DbDate::toBoundText(from.startOfDay()) << DbDate::toBoundText(to.addDays(1).startOfDay());
    }
    // The id settles the order of charges that carry the same time.
    sql += QStringLiteral(" order by dtmTime, intID");
    QSqlQuery q = db.query(sql, params);
    rows.close();
    rows.clearFields();
    rows.fillFromQuery(q, true);
}

void ServiceChargeRun::FindDueCards()
{
    const QDomDocument reply = Call(QStringLiteral("card_servicecharge_makerange"), QString());
    const QDomElement root = reply.documentElement();
    // A missing attribute reads as 0.
    m_datedCount = root.attribute(QStringLiteral("HasNextReductChargeDateCardCount")).toInt();
    MemTable t;
    m_reconciled = 0;
    ReadNamedRecordSet(root, QStringLiteral("ChargedSet"), t);
    for (t.first(); !t.eof(); t.next()) {
        const DueCard c = serviceChargeCard(t);
        m_s.neighbours.AddRecord(c.cardId, c.cardNo, c.cardType, c.memberName, c.deductDate, c.money,
                      t.asInteger(QStringLiteral("intDetailID")));
        ++m_reconciled;
    }
    // The same table now takes the second set, so the charged set must be fully walked before
    // this. An AddRecord that raises above leaves the previous due list as it was.
    ReadNamedRecordSet(root, QStringLiteral("CardSet"), t);
    m_due.clear();
    for (t.first(); !t.eof(); t.next())
        m_due.append(serviceChargeCard(t));
}

void ServiceChargeRun::AddRecordLocked(IServiceChargeNeighbours &n, int cardId, const QString &cardNo, const QString &cardType,
                                       const QString &memberName, const QDate &chargeDate, double money, int detailId)
{
    const QString tag = QStringLiteral("记录收服务费成功");
    n.AcquireLock(tag);
    try {
        n.AddRecord(cardId, cardNo, cardType, memberName, chargeDate, money, detailId);
    } catch (...) {
        // Catches every exception type so that the lock is never left held, then passes the
        // failure on to the caller. The release uses the same tag as the acquire.
        n.ReleaseLock(tag);
        throw;
    }
    n.ReleaseLock(tag);
}

void ServiceChargeRun::Charge(bool sendSMS, const QString &smsTemplate, const std::function<void(int, int)> &progress)
{
    // Lets the same object charge again after a Stop; a Stop called before this point has no
    // effect on the run.
    m_stop = false;
    // Made once and kept for later calls of Charge on this object, so a card left over from a
    // stopped run is sent again under its earlier key.
    if (m_runKey.isEmpty())
        m_runKey = QUuid::createUuid().toString(QUuid::Id128);
    // Taken before the loop, because the list shrinks with each finished card and progress needs a
    // fixed total.
    const int total = int(m_due.size());
    int done = 0;
    if (progress)
        progress(done, total);
    int at = 0;
    while (!m_stop && !m_due.isEmpty()) {
        // Past the end, the walk starts again with the cards that failed. With A, B, C and B
        // failing once: A goes at 0, B fails at 0 and moves the index to 1, C goes at 1, then 1
        // reaches the size of 1 and B is tried again at 0.
        if (at >= m_due.size())
            at = 0;
        // A copy, because the entry is removed from the list before the record and the SMS use its
        // fields.
        const DueCard card = m_due.at(at);
        int detailId = 0;
        try {
            QString params;
            Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(card.cardId));
            Tvx_StrTools::SetParamValue(params, QStringLiteral("DeductDate"), card.deductDate.toString(QStringLiteral("yyyy-MM-dd")));
            const QString bookingKey = QStringLiteral("%1.%2").arg(m_runKey).arg(card.cardId);
            Tvx_StrTools::SetParamValue(params, QStringLiteral("BookingKey"), bookingKey);
            detailId = Call(QStringLiteral("card_servicecharge_carddeductcharge"), params)
                           .documentElement()
                           .attribute(QStringLiteral("DetailID"))
                           .toInt();
        } catch (const Exception &e) {
            // Not charged: the card stays and is tried again after the others.
            if (m_s.log)
                m_s.log(card.cardNo + QLatin1Char(' ') + e.message());
            ++at;
            if (m_s.pauseAfterFailure)
                m_s.pauseAfterFailure();
            continue;
        }
        // Charged (or refused into the server's failure records): the card
        // leaves the run whatever happens here, or it would be sent again.
        m_due.removeAt(at);
        ++done;
        // Without a positive DetailID there is no booked charge to record or announce, yet the
        // card still counts as done.
        if (detailId > 0) {
            try {
                AddRecordLocked(m_s.neighbours, card.cardId, card.cardNo, card.cardType, card.memberName, card.deductDate, card.money,
                                detailId);
            } catch (const Exception &e) {
                if (m_s.log)
                    m_s.log(card.cardNo + QLatin1Char(' ') + e.message());
            }
            // Has its own try block apart from the record's, so a failed local write does not hold
            // back the notice, and a failed notice does not end the run.
            if (sendSMS && !card.mobile.trimmed().isEmpty()) {
                try {
                    m_s.neighbours.SendSMS(card.mobile, SMSText(smsTemplate, card));
                } catch (const Exception &e) {
                    if (m_s.log)
                        m_s.log(card.cardNo + QLatin1Char(' ') + e.message());
                }
            }
        }
        // Reached only for a card that left the list; a failed attempt reports no progress.
        if (progress)
            progress(done, total);
    }
}

QString ServiceChargeRun::SMSText(const QString &smsTemplate, const DueCard &card) const
{
    // Matches a pair of braces with no brace between them, so a lone brace is copied as plain
    // text.
    static const QRegularExpression tag(QStringLiteral("\\{([^{}]*)\\}"));
    QString out;
    qsizetype last = 0;
    for (auto it = tag.globalMatch(smsTemplate); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous tag and this one. Matching runs over the template
        // alone, so a member name that itself contains "{Money}" is inserted as it is and not
        // replaced again.
        out += smsTemplate.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        if (name == QLatin1String("MemberName"))
            out += card.memberName;
        else if (name == QLatin1String("CardNo"))
            out += card.cardNo;
        else if (name == QLatin1String("Money"))
            out += QString::number(card.money, 'f', 2);
        else if (name == QLatin1String("ShopName"))
            out += m_s.neighbours.ShopName();
        else
            out += m.captured(0);
        last = m.capturedEnd();
    }
    // Adds what follows the last tag, or the whole template when it has none. "{CardNo}: {Money}"
    // with card 88 and 12.5 gives "88: 12.50".
    return out + smsTemplate.mid(last);
}

} // namespace quellix
