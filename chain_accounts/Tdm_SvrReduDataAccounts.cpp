// The local answers that move money, points or uses on the mirror: each
// change is written with its call record in one transaction and the caller
// gets minus the record's id as the detail id.
#include "Tdm_SvrReduData.h"

#include "CountCardUses.h"
#include "SvrReduDataRows.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "remote/TCardNoNotFoundException.h"

#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <cmath>

namespace quellix {

using namespace mirror;

namespace {

QString accountsText(const char *text) { return QString::fromUtf8(text); }

QDomDocument returnRows(QDomElement &rows)
{
    QDomDocument doc = succeededDocument(QStringLiteral("Return"));
    QDomElement root = doc.documentElement();
    rows = doc.createElement(QStringLiteral("Rows"));
    root.appendChild(rows);
    return doc;
}

void putValue(QDomElement &rows, const char *name, const QString &value)
{
    QDomElement e = rows.ownerDocument().createElement(QLatin1String(name));
    e.setAttribute(QStringLiteral("Value"), value);
    rows.appendChild(e);
}

QDomDocument batchReply(const QDomDocument &data)
{
    QDomDocument doc = succeededDocument(QStringLiteral("Result"));
    QDomElement root = doc.documentElement();
    const QDomElement items = data.documentElement().firstChildElement(QStringLiteral("PayItems"));
    root.appendChild(doc.importNode(items, true));
    return doc;
}

QDomDocument dataOf(const QString &args)
{
    try {
        return Tvx_XMLTools::ParseXml(Tvx_StrTools::GetParamValue(args, QStringLiteral("Data")));
    } catch (const Exception &) {
        throw Exception(accountsText("数据格式有误"));
    }
}

double attrNumber(const QDomElement &e, const char *name)
{
    return Money::fromText(e.attribute(QLatin1String(name)));
}

// Deletes a call record only while the replay has not taken it up; the
// check and the delete are one statement, so the two never both win.
void deleteUnlockedRecord(DbConnection &c, int recordId)
{
    // A call the replay already sent is the server's now: not taken back here.
    if (c.exec(QStringLiteral("delete from su_LocalReduCallRecords where intID=? and ifnull(intLock,0)=0"
                              " and dtmCompleteTime is null"),
               {recordId})
        != 1)
        throw Exception(accountsText("因为某种原因操作失败，稍后重试"));
}

int attrInt(const QDomElement &e, const char *name)
{
    return e.attribute(QLatin1String(name)).trimmed().toInt();
}

} // namespace

// Each call is known at the server by a key made here, kept with the call
// in the same change as the mirror's: its record number and bill code come
// again in a shop file restored from a backup, and the server would take
// the new call for the old one.
int Tdm_SvrReduData::RecordLocalCall(int action, int cardId, int accountId, double money, double times,
                                     double paidMoney, const QString &billCode, int batchId, const QVariant &detailId,
                                     const QString &billGuid)
{
    DbConnection &c = db();
    c.exec(QStringLiteral("insert into su_LocalReduCallRecords (dtmRequestTime, intAction, intCardID, intAccountID,"
                          " decMoney, decTime, decFundMoney, vhrBillCode, intBatchID, intLock, intDetailID, vhrBookingKey,"
                          " uBillGUID) values (?,?,?,?,?,?,?,?,?,0,?,?,?)"),
           {Now(), action, cardId, accountId, money, times, paidMoney, billCode, batchId, detailId,
            QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".1"),
            billGuid.isEmpty() ? QVariant() : QVariant(billGuid)});
    return int(c.lastInsertId());
}

QString Tdm_SvrReduData::Member_AccountConsume(int, int cardId, double money, int times, const QString &billCode,
                                               const QString &, const QString &, bool testOnly)
{
    DbConnection &c = db();
    DbTransaction tx(c);
    std::optional<MirrorAccount> a = cardAccount(c, cardId, "1");
    if (!a)
        throw Exception(accountsText("会员卡账户不存在"));
    QDomElement rows;
    QDomDocument reply = returnRows(rows);
    double share = 0;
    // A short balance is the cashier's answer, as the server would give it:
    // handed on to a server out of reach it would read as a failed call
    // whose outcome is unknown.
    if (money > 0) {
        if (a->money < money)
            throw Exception(accountsText("账户余额不足"));
        share = shareOf(money, a->fund, a->money);
    } else if (times >= 1) {
        if (a->times < times)
            throw Exception(accountsText("剩余次数不足"));
        share = shareOf(times, a->fund, double(a->times));
    } else {
        tx.commit();
        return documentText(reply);
    }
    putValue(rows, "SubFund", numberText(share));
    if (!testOnly) {
        if (money > 0)
            a->money -= money;
        else
            a->times -= times;
        a->fund -= share;
        saveAccount(c, *a);
        // The paid share is kept with the call, so that cancelling it
        // while queued gives back exactly what it took.
        const int id = RecordLocalCall(lraConsume, cardId, a->id, money, times, share, billCode, 0);
        putValue(rows, "ADID", QString::number(-id));
    }
    tx.commit();
    return documentText(reply);
}

QString Tdm_SvrReduData::Member_AccountConsumeCancel(int, int cardId, int accountDetailId, const QString &billCode,
                                                     const QString &, const QString &)
{
    DbConnection &c = db();
    const auto giveBack = [&](MirrorAccount &a, double money, double times, double paid) {
        if (money > 0) {
            a.money += money;
            a.fund += paid;
        } else if (times > 0) {
            a.times += qint64(std::llround(times));
            a.fund += paid;
        }
        saveAccount(c, a);
    };
    if (accountDetailId < 0) {
        // A call still queued gives back what its own record took: the bill
        // may hold no pay row for it (a settlement whose local part failed
        // takes its bookings back before any row is written).
        const int recordId = -accountDetailId;
        // The replay may be sending this row: wait for it a few seconds. A
        // row whose sending program is gone is this program's replay's to
        // send again (its call may have landed): it is woken to do so now.
        for (int reading = 1;; ++reading) {
            QSqlQuery r = c.query(QStringLiteral("select ifnull(intLock,0), ifnull(vhrLockOwner,''),"
                                                 " dtmCompleteTime is not null from su_LocalReduCallRecords where intID=?"),
                                  {recordId});
            if (!r.next())
                throw Exception(accountsText("本地冗余调用没找到"));
            // Booked on the server meanwhile: the caller cancels it there.
            if (r.value(2).toBool())
                throw Exception(accountsText("因为某种原因操作失败，稍后重试"));
            if (r.value(0).toInt() == 0)
                break;
            if (!ReplayOwnerAlive(r.value(1).toString()))
                WakeReplay();
            if (reading >= 4)
                throw Exception(accountsText("因为某种原因操作失败，稍后重试"));
            QThread::msleep(m_timings.cancelLockWaitMSec);
        }
        DbTransaction tx(c);
        // Deleted only while still unlocked, so a row the replay took up in
        // between is never cancelled here as well.
        QSqlQuery r = c.query(QStringLiteral("select intAccountID, ifnull(decMoney,0) as decMoney, ifnull(decTime,0) as decTime,"
                                             " ifnull(decFundMoney,0) as decFundMoney, intAction from su_LocalReduCallRecords"
                                             " where intID=? and ifnull(intLock,0)=0 and dtmCompleteTime is null"),
                              {recordId});
        if (!r.next())
            throw Exception(accountsText("因为某种原因操作失败，稍后重试"));
        const int accountId = r.value(0).toInt();
        // Taken back as the call moved it: a queued deposit's money goes
        // back out of the mirror, a consumption's comes back in.
        QVariantMap call;
        for (int i = 1; i < 5; ++i)
            call.insert(r.record().fieldName(i), r.value(i));
        r.finish();
        if (c.exec(QStringLiteral("delete from su_LocalReduCallRecords where intID=? and ifnull(intLock,0)=0"
                                  " and dtmCompleteTime is null"),
                   {recordId})
            != 1)
            throw Exception(accountsText("因为某种原因操作失败，稍后重试"));
        std::optional<MirrorAccount> a = accountById(c, accountId);
        if (!a)
            throw Exception(accountsText("本地冗余账户没找到"));
        MoveByCall(c, *a, call, -1);
        saveAccount(c, *a);
        tx.commit();
        return QStringLiteral("-1");
    }
    QSqlQuery line = c.query(QStringLiteral("select ifnull(decPayMoney,0), ifnull(intPayTime,0), ifnull(decRealMoney,0)"
                                            " from Sale_BillPayDetails where intType=1 and intCardDetailID=?"),
                             {accountDetailId});
    if (!line.next())
        throw Exception(accountsText("未找到取消的结算明细"));
    const double money = line.value(0).toDouble();
    const double times = line.value(1).toDouble();
    const double paid = line.value(2).toDouble();
    line.finish();
    DbTransaction tx(c);
    std::optional<MirrorAccount> a = cardAccount(c, cardId, "1");
    if (!a)
        throw Exception(accountsText("本地冗余账户没找到"));
    giveBack(*a, money, times, paid);
    const int id = RecordLocalCall(lraConsumeCancel, cardId, a->id, money, times, 0, billCode, 0, accountDetailId);
    tx.commit();
    return QString::number(-id);
}

QString Tdm_SvrReduData::Member_AccountSufficient(int, int cardId, double money, double fundMoney,
                                                  const QString &billCode, const QString &, const QString &signGuid)
{
    DbConnection &c = db();
    DbTransaction tx(c);
    std::optional<MirrorAccount> a = cardAccount(c, cardId, "1");
    QSqlQuery card = c.query(QStringLiteral("select intSaleType, ifnull(decTimeRate,0), ifnull(decTimeMoney,0)"
                                            " from su_member_CardInfo where intID=?"),
                             {cardId});
    // A card the mirror does not hold yet (a new card's first deposit) is
    // the server's to book: this exception sends the call on to it.
    if (!card.next())
        throw TCardNoNotFoundException(accountsText("未在本地数据中找到指定的卡"));
    if (!a)
        throw TCannotDisposeException(accountsText("本地冗余账户没找到"));
    const int kind = card.value(0).toInt();
    if (kind == 1) {
        a->money += money;
        a->fund += fundMoney;
    } else if (kind == 2) {
        const std::optional<int> uses = CountCardUses::ForMoney(money, card.value(1).toDouble(), card.value(2).toDouble());
        if (!uses)
            throw Exception(accountsText("计次卡每次金额必须大于0"));
        a->times += *uses;
        a->fund += fundMoney;
    }
    saveAccount(c, *a);
    // Kept with the deposit's GUID: a deposit killed once this committed
    // finds its booking here at the next start (the server holds none yet).
    const int id = RecordLocalCall(lraSufficient, cardId, a->id, money, 0, fundMoney, billCode, 0, QVariant(), signGuid);
    tx.commit();
    QDomElement rows;
    QDomDocument reply = returnRows(rows);
    putValue(rows, "ADID", QString::number(-id));
    putValue(rows, "AccountSurplus", numberText(a->money));
    putValue(rows, "TimeSurplus", QString::number(a->times));
    putValue(rows, "FundSurplus", numberText(a->fund));
    putValue(rows, "Cause", QString());
    return documentText(reply);
}

int Tdm_SvrReduData::CardCent_GenerateAddCentDetail(int cardId, double amount, const QString &billCode)
{
    DbConnection &c = db();
    DbTransaction tx(c);
    std::optional<MirrorAccount> a = cardAccount(c, cardId, "3");
    if (!a)
        throw TCannotDisposeException(QString());
    a->money += amount;
    saveAccount(c, *a);
    const int id = RecordLocalCall(lraAddCent, cardId, a->id, amount, 0, 0, billCode, 0);
    tx.commit();
    return -id;
}

QDomDocument Tdm_SvrReduData::Card_BatchPay(const QString &args)
{
    const bool doTest = truthText(argOf(args, "DoTest"));
    const QString billCode = argOf(args, "BillCode");
    const bool byRealMoney = truthText(argOf(args, "AddCentByRealMoney"));
    const double addCentRate = argOf(args, "AddCentRate").toDouble();
    QDomDocument data = dataOf(args);
    QDomElement items = data.documentElement().firstChildElement(QStringLiteral("PayItems"));

    DbConnection &c = db();
    // All or nothing: a refused or declined item leaves no booking and no
    // record behind (the transaction rolls back).
    DbTransaction tx(c);
    int batchId = 0;
    const auto record = [&](int action, int cardId, int accountId, double money, double times) {
        const int id = RecordLocalCall(action, cardId, accountId, money, times, 0, billCode, batchId);
        if (batchId == 0)
            batchId = id;
        return id;
    };
    const auto detailText = [&](int id) { return doTest ? QStringLiteral("0") : QString::number(-id); };
    for (QDomElement item = items.firstChildElement(QStringLiteral("PayItem")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("PayItem"))) {
        if (attrInt(item, "Mode") != 1)
            continue;
        const int payMode = attrInt(item, "PayMode");
        const int cardId = attrInt(item, "CardID");
        if (payMode == 2) {
            std::optional<MirrorAccount> a = cardAccount(c, cardId, "1,4");
            if (!a)
                throw TCannotDisposeException(QString());
            const double pay = attrNumber(item, "PayMoney");
            if (a->money < pay)
                throw Exception(accountsText("账户余额不足"));
            const double share = shareOf(pay, a->fund, a->money);
            int id = 0;
            if (!doTest) {
                a->money -= pay;
                a->fund -= share;
                saveAccount(c, *a);
                id = record(lraBatchMoney, cardId, a->id, pay, 0);
            }
            item.setAttribute(QStringLiteral("DetailID"), detailText(id));
            item.setAttribute(QStringLiteral("RealMoney"), numberText(share));
            item.setAttribute(QStringLiteral("AccountMoney"), numberText(pay));
        } else if (payMode == 3) {
            std::optional<MirrorAccount> a = cardAccount(c, cardId, "3");
            if (!a)
                throw TCannotDisposeException(QString());
            const double cent = attrNumber(item, "CentDesc");
            if (a->money < cent)
                throw Exception(accountsText("积分余额不足"));
            int id = 0;
            if (!doTest) {
                a->money -= cent;
                saveAccount(c, *a);
                id = record(lraBatchCent, cardId, a->id, cent, 0);
            }
            item.setAttribute(QStringLiteral("DetailID"), detailText(id));
            item.setAttribute(QStringLiteral("RealMoney"), QStringLiteral("0"));
            item.setAttribute(QStringLiteral("AccountMoney"), QStringLiteral("0"));
        } else if (payMode == 7) {
            QDomElement times = item.firstChildElement(QStringLiteral("TimeItems"));
            for (QDomElement t = times.firstChildElement(QStringLiteral("TimeItem")); !t.isNull();
                 t = t.nextSiblingElement(QStringLiteral("TimeItem"))) {
                std::optional<MirrorAccount> a = accountById(c, attrInt(t, "AccountID"));
                if (!a)
                    throw TCannotDisposeException(QString());
                const double uses = attrNumber(t, "Time");
                if (a->timeLeft < uses)
                    throw Exception(accountsText("剩余次数不足"));
                const double share = shareOf(uses, a->fund, a->timeLeft);
                const double moneyPart = shareOf(uses, a->money, a->timeLeft);
                int id = 0;
                if (!doTest) {
                    a->timeLeft -= uses;
                    a->money -= moneyPart;
                    a->fund -= share;
                    saveAccount(c, *a);
                    id = record(lraBatchTimeItem, cardId, a->id, moneyPart, uses);
                }
                t.setAttribute(QStringLiteral("DetailID"), detailText(id));
                t.setAttribute(QStringLiteral("RealMoney"), numberText(share));
                t.setAttribute(QStringLiteral("AccountMoney"), numberText(moneyPart));
            }
        } else if (payMode == 10) {
            const int memberId = attrInt(item, "MemberID");
            const int accountId = c.scalar(QStringLiteral("select intMemberCreditAccountID from su_member_Info where intID=?"),
                                           {memberId}, 0)
                                      .toInt();
            std::optional<MirrorAccount> a = accountById(c, accountId);
            if (!a)
                throw TCannotDisposeException(QString());
            const double pay = attrNumber(item, "PayMoney");
            int id = 0;
            if (!doTest) {
                a->money -= pay;
                saveAccount(c, *a);
                id = record(lraBatchCredit, memberId, a->id, pay, 0);
            }
            item.setAttribute(QStringLiteral("DetailID"), detailText(id));
            item.setAttribute(QStringLiteral("RealMoney"), QStringLiteral("0"));
            item.setAttribute(QStringLiteral("AccountMoney"), QStringLiteral("0"));
        } else if (payMode == 11) {
            // The present-money account is not mirrored: booking it here would
            // leave a settled bill with a card payment nobody replays.
            throw Exception(accountsText("半脱机状态下不能使用卡赠送金额支付，请改用其他支付方式"));
        }
    }
    for (QDomElement item = items.firstChildElement(QStringLiteral("PayItem")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("PayItem"))) {
        if (attrInt(item, "Mode") != 2)
            continue;
        // The client sends the points already at the rate (paid money x
        // rate), so the rate is applied here only when the points follow the
        // real money of the payment.
        double amount = attrNumber(item, "PayMoney");
        if (byRealMoney) {
            for (QDomElement pay = items.firstChildElement(QStringLiteral("PayItem")); !pay.isNull();
                 pay = pay.nextSiblingElement(QStringLiteral("PayItem")))
                if (attrInt(pay, "Mode") == 1 && pay.attribute(QStringLiteral("ID")) == item.attribute(QStringLiteral("ID"))
                    && pay.hasAttribute(QStringLiteral("RealMoney"))) {
                    amount = addCentRate * attrNumber(pay, "RealMoney");
                    break;
                }
        }
        if (!(amount > 0)) {
            item.setAttribute(QStringLiteral("AddCent"), QStringLiteral("0"));
            item.setAttribute(QStringLiteral("AddCentDetailID"), QStringLiteral("0"));
            continue;
        }
        const int cardId = attrInt(item, "CardID");
        std::optional<MirrorAccount> a = cardAccount(c, cardId, "3");
        if (!a)
            throw TCannotDisposeException(QString());
        int id = 0;
        if (!doTest) {
            a->money += amount;
            saveAccount(c, *a);
            id = record(lraBatchAddCent, cardId, a->id, amount, 0);
        }
        item.setAttribute(QStringLiteral("AddCent"), numberText(amount));
        item.setAttribute(QStringLiteral("AddCentDetailID"), detailText(id));
    }
    tx.commit();
    return batchReply(data);
}

void Tdm_SvrReduData::WakeReplayForGone(DbConnection &c, int recordId)
{
    const QString owner = c.scalar(QStringLiteral("select ifnull(vhrLockOwner,'') from su_LocalReduCallRecords where intID=?"),
                                   {recordId})
                              .toString();
    if (!ReplayOwnerAlive(owner))
        WakeReplay();
}

void Tdm_SvrReduData::GiveBackBatchRow(DbConnection &c, int detailId, bool timeItem, const char *missingAccount)
{
    if (detailId >= 0)
        throw TCannotDisposeException(QString());
    QSqlQuery r = c.query(QStringLiteral("select ifnull(intAccountID,0), ifnull(decMoney,0), ifnull(decTime,0),"
                                         " ifnull(intLock,0) from su_LocalReduCallRecords where intID=?"),
                          {-detailId});
    if (!r.next())
        throw Exception(accountsText("取消的冗余调用没找到"));
    // A row the replay is sending right now is not taken back here: the
    // server books it, and cancelling it twice would lose the money. One
    // whose program is gone is sent again by this program's replay, woken.
    if (r.value(3).toInt() != 0) {
        WakeReplayForGone(c, -detailId);
        throw Exception(accountsText("因为某种原因操作失败，稍后重试"));
    }
    const int accountId = r.value(0).toInt();
    const double money = r.value(1).toDouble();
    const double uses = r.value(2).toDouble();
    r.finish();
    deleteUnlockedRecord(c, -detailId);
    if (accountId <= 0)
        return;
    std::optional<MirrorAccount> a = accountById(c, accountId);
    if (!a)
        throw Exception(accountsText(missingAccount));
    if (!timeItem) {
        if (money > 0) {
            a->fund += a->money != 0 ? money * a->fund / a->money : money;
            a->money += money;
        }
    } else {
        const double share = uses > 0 ? shareOf(uses, a->fund, a->timeLeft) : shareOf(money, a->fund, a->money);
        a->money += money;
        a->timeLeft += uses;
        a->fund += share;
    }
    saveAccount(c, *a);
}

QDomDocument Tdm_SvrReduData::Card_BatchPayCancel(const QString &args)
{
    QDomDocument data = dataOf(args);
    const QDomElement items = data.documentElement().firstChildElement(QStringLiteral("PayItems"));
    DbConnection &c = db();
    // Every item is checked and given back in one transaction: a declined or
    // failed item leaves the earlier ones untouched.
    DbTransaction tx(c);
    for (QDomElement item = items.firstChildElement(QStringLiteral("PayItem")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("PayItem"))) {
        const int mode = attrInt(item, "Mode");
        const int payMode = attrInt(item, "PayMode");
        if (mode == 1 && (payMode == 2 || payMode == 3 || payMode == 10)) {
            GiveBackBatchRow(c, attrInt(item, "DetailID"), false, "为找到指定的账户");
        } else if (mode == 1 && payMode == 7) {
            const QDomElement times = item.firstChildElement(QStringLiteral("TimeItems"));
            for (QDomElement t = times.firstChildElement(QStringLiteral("TimeItem")); !t.isNull();
                 t = t.nextSiblingElement(QStringLiteral("TimeItem")))
                GiveBackBatchRow(c, attrInt(t, "DetailID"), true, "未找到指定的账户");
        } else if (mode == 2 && !item.attribute(QStringLiteral("DetailID")).trimmed().isEmpty()) {
            const int detailId = attrInt(item, "DetailID");
            if (detailId >= 0)
                throw TCannotDisposeException(QString());
            QSqlQuery r = c.query(QStringLiteral("select ifnull(intAccountID,0), ifnull(decMoney,0), ifnull(intLock,0)"
                                                 " from su_LocalReduCallRecords where intID=?"),
                                  {-detailId});
            if (!r.next())
                throw Exception(accountsText("取消的冗余调用没找到"));
            if (r.value(2).toInt() != 0) {
                WakeReplayForGone(c, -detailId);
                throw Exception(accountsText("因为某种原因操作失败，稍后重试"));
            }
            const int accountId = r.value(0).toInt();
            const double amount = r.value(1).toDouble();
            r.finish();
            deleteUnlockedRecord(c, -detailId);
            if (accountId < 1)
                throw Exception(accountsText("未找到指定的账户"));
            if (std::optional<MirrorAccount> a = accountById(c, accountId)) {
                a->money -= amount;
                saveAccount(c, *a);
            }
        }
    }
    tx.commit();
    return batchReply(data);
}

QDomDocument Tdm_SvrReduData::Card_MoneyAccountFund(const QString &args)
{
    const int cardId = argOf(args, "CardID").toInt();
    const double money = Money::fromText(argOf(args, "AccountMoney"));
    const double fund = Money::fromText(argOf(args, "FundMoney"));
    DbConnection &c = db();
    DbTransaction tx(c);
    const int accountId = c.scalar(QStringLiteral("select a.intID from su_member_CardInfo c join su_member_Account a"
                                                  " on a.intCardID=c.intID and ((c.intSaleType=1 and a.intType=1)"
                                                  " or (c.intSaleType=3 and a.intType=4))"
                                                  " where c.intID=? and c.intStatus=0 order by a.intID limit 1"),
                                   {cardId}, 0)
                              .toInt();
    if (accountId == 0)
        throw TCannotDisposeException(QString());
    std::optional<MirrorAccount> a = accountById(c, accountId);
    if (!a)
        throw Exception(accountsText("指定账户不存在"));
    a->money += money;
    a->fund += fund;
    saveAccount(c, *a);
    const int id = RecordLocalCall(lraMoneyFund, cardId, a->id, money, 0, fund, argOf(args, "BillCode"), 0);
    tx.commit();
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Result"), QStringLiteral("GB2312"));
    QDomElement root = doc.documentElement();
    root.setAttribute(QStringLiteral("DetailID"), QString::number(-id));
    root.setAttribute(QStringLiteral("Succeed"), QStringLiteral("true"));
    root.setAttribute(QStringLiteral("Cause"), QString());
    return doc;
}

} // namespace quellix
