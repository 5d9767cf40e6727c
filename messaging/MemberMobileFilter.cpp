/*
 * Turns a set of optional conditions into one SELECT over members, cards, accounts and bills, and
 * fills a table with the matches. Run executes it on the caller's connection, RunWaiting on a
 * worker thread with its own; both get the text from Sql and end in fillResult. Confirm then
 * stores the ticked rows in Sel_Member, from where SelectedNumbers reads the phone numbers. Values
 * and columns are passed by position throughout, so the order of placeholders, parameters and
 * columns must stay in step.
 */
#include "MemberMobileFilter.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_DateTimeTools.h"

#include "remote/ICloudTransferWait.h"

#include <QSqlQuery>
#include <QUuid>

#include <atomic>
#include <thread>

namespace quellix {

namespace {

// The start of a day as the stored times are written, so a time on the day
// itself compares after it.
QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")); }

// The member's cards in state 0 that satisfy `condition` (over card c).
QString liveCard(const QString &condition)
{
    // Each call adds its own exists clause, so two card conditions can be met by two different
    // cards of the same member.
    return QStringLiteral(" and exists (select 1 from su_member_CardInfo c where c.intMemberID=a.intID"
                          " and ifnull(c.intStatus,0)=0") +
           (condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition) + QStringLiteral(")");
}

// A settled, not voided bill of the member.
const char *kSettled = "ifnull(s.intBackOut,0)=0 and s.dtmAccountTime is not null and s.dtmAccountTime<>''";

} // namespace

// Gives both calendar forms of the day, because Sql picks one by the member's own calendar flag.
// The lunar parts are padded to two digits: month 8, day 5 becomes "08-05", comparable with the
// last five characters of the stored birthday.
MemberMobileFilter::Criteria::Birthday MemberMobileFilter::BirthdayOf(const QDate &day)
{
    Criteria::Birthday b;
    b.solar = day.toString(QStringLiteral("MM-dd"));
    int year = 0, month = 0, d = 0;
    bool leap = false;
    Tvx_DateTimeTools::SolarToLunar(day, year, month, d, leap);
    // Lunar members born in a leap month are not told apart from the normal
    // month, so a day inside a leap month matches no lunar member.
    if (!leap && month > 0 && d > 0)
        b.lunar = QStringLiteral("%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
    return b;
}

void MemberMobileFilter::RequireItem(int itemId)
{
    if (itemId <= 0)
        throw Exception(QStringLiteral("尚未指定会员接受的服务项目"));
}

MemberMobileFilter::Criteria::Service MemberMobileFilter::ServiceWindow(int itemId, const QDate &today, int days,
                                                                         int range)
{
    // Checked first, so a missing item is reported before wrong day counts.
    RequireItem(itemId);
    if (days <= 0 || range < 0)
        throw Exception(QStringLiteral("天数数值有误"));
    // The values follow the member order of Service: item, latest, earliest. With days 30 and
    // range 5, latest lies 30 days back and earliest 35; with range 0 both are the same date.
    return {itemId, today.addDays(-days), today.addDays(-days - range)};
}

// fillResult appends its values by position, so a field added or moved here needs the same change
// there.
QList<MemField> MemberMobileFilter::ResultFields()
{
    return {{QStringLiteral("intID"), FieldType::AutoInc, 0, {}},
            {QStringLiteral("intMemberID"), FieldType::Integer, 0, {}},
            {QStringLiteral("bSelected"), FieldType::Boolean, 0, QStringLiteral("选")},
            {QStringLiteral("vhrCode"), FieldType::String, 50, QStringLiteral("编号")},
            {QStringLiteral("vhrName"), FieldType::String, 50, QStringLiteral("会员姓名")},
            {QStringLiteral("vhrMobileCode"), FieldType::String, 50, QStringLiteral("手机号码")}};
}

// Each value is appended to p at the point where its question mark enters the text, because
// binding goes by position. The four selected columns (id, code, name, number) are read by index
// in Run and in the worker.
QString MemberMobileFilter::Sql(const Criteria &k, QVariantList &p)
{
    p.clear();
    QString total;
    // Spending works in two halves: this join sums the bills per buyer, and the limits on the sum
    // come last, in the where part. The join stands before the where in the text, so its two dates
    // must be the first parameters.
    if (k.spending) {
        total = QStringLiteral(" left join (select s.intBuyerID, sum(s.decAccountReceivable) as decMemberConsumeTotal"
                               " from Sale_Bill s where s.intBuyerType=3 and ") +
                QLatin1String(kSettled) +
                QStringLiteral(" and s.dtmAccountTime>=? and s.dtmAccountTime<? group by s.intBuyerID) b"
                               " on b.intBuyerID=a.intID");
        p << dayText(k.spending->start) << dayText(k.spending->end);
    }
    QString sql = QStringLiteral("select a.intID as intMemberID, a.vhrCode, a.vhrName,"
                                 " iif(a.vhrMobilePhone is not null, a.vhrMobilePhone, a.vhrTel) as vhrMobileCode"
                                 " from su_member_Info a") +
                  total +
                  QStringLiteral(" where ifnull(a.intIsDel,0)=0"
                                 " and (ifnull(a.vhrMobilePhone,'')<>'' or ifnull(a.vhrTel,'')<>'')");
    if (k.sexCate) {
        sql += QStringLiteral(" and a.vhrSex=?");
        p << (*k.sexCate == 1 ? QStringLiteral("女") : QStringLiteral("男"));
    }
    // The value 1 asks for a card in state 0; another value asks for members without one.
    if (k.hasCard)
        sql += (*k.hasCard == 1 ? QStringLiteral(" and") : QStringLiteral(" and not")) +
               QStringLiteral(" exists (select 1 from su_member_CardInfo c where c.intMemberID=a.intID"
                              " and ifnull(c.intStatus,0)=0)");
    if (k.birthday) {
        // The member's flag decides which of the two values is compared. A null lunar value is
        // never equal to anything in SQL, so it drops the members with a lunar birthday.
        sql += QStringLiteral(" and ((ifnull(a.intIsCNBirth,0)=0 and substr(a.vhrBirthDay,-5)=?)"
                              " or (ifnull(a.intIsCNBirth,0)<>0 and substr(a.vhrBirthDay,-5)=?))");
        p << k.birthday->solar << k.birthday->lunar;
    }
    if (k.credit) {
        if (k.credit->status == 0) {
            // Status 0 takes members without a credit account as well as those whose account is
            // not below zero; a null balance counts as 0.
            sql += QStringLiteral(" and (a.intMemberCreditAccountID is null or not exists (select 1 from su_member_Account ca"
                                  " where ca.intID=a.intMemberCreditAccountID and ifnull(ca.decMoneySurplus,0)<0))");
        } else {
            // Debt is a negative balance, so the sign is turned before comparing. The lower limit
            // is exclusive and the upper inclusive: with limits 100 and 150, a balance of -150
            // matches and one of -100 does not.
            sql += QStringLiteral(" and exists (select 1 from su_member_Account ca where ca.intID=a.intMemberCreditAccountID"
                                  " and -ca.decMoneySurplus>?");
            p << k.credit->min;
            if (k.credit->max) {
                sql += QStringLiteral(" and -ca.decMoneySurplus<=?");
                p << *k.credit->max;
            }
            sql += QLatin1Char(')');
        }
    }
    if (k.created) {
        // Creation times carry the time of day: "on or before" the day means
        // before the next one.
        sql += QStringLiteral(" and a.dtmCreateTime<? and a.dtmCreateTime>?");
        // Both comparisons are strict, but the lower one is against midnight, so a member created
        // later on the "after" day itself still matches.
        p << dayText(k.created->before.addDays(1)) << dayText(k.created->after);
    }
    if (k.cardSaleType) {
        sql += liveCard(QStringLiteral("c.intSaleType=?"));
        p << *k.cardSaleType;
    }
    if (k.cardTypes) {
        // Commas on both sides keep ids from matching inside longer ones: ids 3 and 12 give
        // ",3,12,", in which ",1," is not found, while a bare 1 would be found in 12.
        QString set = QStringLiteral(",");
        for (int id : *k.cardTypes)
            set += QString::number(id) + QLatin1Char(',');
        if (k.cardTypes->isEmpty())
            set.clear();
        sql += liveCard(QStringLiteral("instr(?, ','||c.intCardTypeID||',')>0"));
        p << set;
    }
    if (k.cardEmployeeId) {
        // Does not go through liveCard, so cards in any state count here.
        sql += QStringLiteral(" and exists (select 1 from Member_CardOperateGainDetails g join su_member_CardInfo c"
                              " on c.intID=g.intCardID where c.intMemberID=a.intID and g.intGainType=1"
                              " and g.intEmployeeID=?)");
        p << *k.cardEmployeeId;
    }
    if (k.lowBalance) {
        // The sale type of the card picks the limit: kinds 1 and 3 compare money, kind 2 compares
        // remaining times. A null balance counts as 0 and so falls below a positive limit.
        sql += liveCard(QStringLiteral("exists (select 1 from su_member_Account m where m.intCardID=c.intID and m.intType=1"
                                       " and ((c.intSaleType in (1,3) and ifnull(m.decMoneySurplus,0)<?)"
                                       " or (c.intSaleType=2 and ifnull(m.intTimeSurplus,0)<?)))"));
        p << k.lowBalance->minMoney << k.lowBalance->minTime;
    }
    if (k.cents) {
        // The minimum is inclusive and the maximum exclusive. With neither set, having an account
        // of type 3 on a live card is enough.
        QString cond = QStringLiteral("exists (select 1 from su_member_Account m where m.intCardID=c.intID and m.intType=3");
        if (k.cents->min) {
            cond += QStringLiteral(" and m.decMoneySurplus>=?");
            p << *k.cents->min;
        }
        if (k.cents->max) {
            cond += QStringLiteral(" and m.decMoneySurplus<?");
            p << *k.cents->max;
        }
        sql += liveCard(cond + QLatin1Char(')'));
    }
    if (k.expiring) {
        sql += liveCard(QStringLiteral("ifnull(c.dtmLiftTerminateTime,'')<>'' and c.dtmLiftTerminateTime>=?"
                                       " and c.dtmLiftTerminateTime<?"));
        p << dayText(k.expiring->start) << dayText(k.expiring->end);
    }
    if (k.service) {
        // The member's latest settled bill holding the item (highest id).
        sql += QStringLiteral(" and (select s.dtmFillDate from Sale_Bill s where s.intBuyerID=a.intID and ") +
               QLatin1String(kSettled) +
               QStringLiteral(" and exists (select 1 from Sale_BillEntry e where e.intBillID=s.intID and e.intItemID=?)"
                              " order by s.intID desc limit 1) between ? and ?");
        // Earliest comes before latest, as between needs the lower bound first. Only the newest
        // bill with the item counts, so one inside the window followed by a later one does not
        // match. A member without such a bill yields null and drops out.
        p << k.service->itemId << dayText(k.service->earliest) << dayText(k.service->latest);
    }
    if (k.absentSince) {
        // Members who have no settled bill at all match as well.
        sql += QStringLiteral(" and not exists (select 1 from Sale_Bill s where s.intBuyerID=a.intID and ") +
               QLatin1String(kSettled) + QStringLiteral(" and s.dtmFillDate>=?)");
        p << dayText(*k.absentSince);
    }
    if (k.spending) {
        // A member with no bill in the period has a null sum from the left join, and null >= ? is
        // not true, so he is left out even when min is 0. The minimum is inclusive, the maximum
        // exclusive.
        sql += QStringLiteral(" and b.decMemberConsumeTotal>=?");
        p << k.spending->min;
        if (k.spending->max) {
            sql += QStringLiteral(" and b.decMemberConsumeTotal<?");
            p << *k.spending->max;
        }
    }
    return sql + QStringLiteral(" order by a.vhrCode");
}

MemberMobileFilter::MemberMobileFilter(DbConnection &db) : m_db(db) {}

QList<std::pair<QString, int>> MemberMobileFilter::CardTypes(int saleType)
{
    QString sql = QStringLiteral("select intID, vhrCode, vhrName from su_member_CardType");
    QVariantList params;
    if (saleType > 0) {
        sql += QStringLiteral(" where intSaleType=?");
        params << saleType;
    }
    QSqlQuery q = m_db.query(sql + QStringLiteral(" order by vhrCode"), params);
    QList<std::pair<QString, int>> list;
    while (q.next())
        list.append({q.value(1).toString() + QLatin1Char(':') + q.value(2).toString(), q.value(0).toInt()});
    return list;
}

// What the window's thread and the worker share. The first three members are set before the worker
// starts, and rows is the worker's until it is joined. Only stopped is touched by both while it
// runs, so it is atomic.
struct MemberMobileFilter::Job
{
    DbSettings settings;
    QString sql;
    QVariantList params;
    QList<QVariantList> rows;
    std::atomic<bool> stopped{false};
};

// The table is closed before its fields are replaced and opened again before rows go in. The
// leading null stands for the auto-increment intID, and true ticks the row.
void MemberMobileFilter::fillResult(MemTable &result, const QList<QVariantList> &rows)
{
    result.close();
    result.setFields(ResultFields());
    result.open();
    for (const QVariantList &r : rows)
        result.appendRecord({QVariant(), r.value(0), true, r.value(1), r.value(2), r.value(3)});
    if (result.rowCount() > 0)
        result.moveTo(0);
}

void MemberMobileFilter::Run(const Criteria &criteria, MemTable &result)
{
    QVariantList params;
    const QString sql = Sql(criteria, params);
    QSqlQuery q = m_db.query(sql, params);
    // The rows are collected before the result table is touched, so a query that throws leaves the
    // old result as it was.
    QList<QVariantList> rows;
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2), q.value(3)});
    fillResult(result, rows);
}

void MemberMobileFilter::RunWaiting(const Criteria &criteria, MemTable &result, ICloudTransferWait *wait)
{
    if (!wait) {
        // Gives errors the same prefix as the worker path below, so callers see one form of
        // message.
        try {
            Run(criteria, result);
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("处理出错: %1").arg(e.message()));
        }
        return;
    }
    Job job;
    // Settings, statement and values are prepared on the calling thread, so the worker never has
    // to use m_db.
    job.settings = m_db.settings();
    job.sql = Sql(criteria, job.params);
    const int waitNo = wait->BeginWait();
    std::jthread worker([&job, wait, waitNo] {
        bool ok = true;
        QString error;
        {
            // The worker's own connection: the window's stays on its thread.
            DbConnection db(job.settings, QStringLiteral("member-filter-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
            // An exception leaving a thread function would end the program, so it is turned into a
            // text here and handed over through Finish.
            try {
                db.open();
                QSqlQuery q = db.query(job.sql, job.params);
                while (!job.stopped && q.next())
                    job.rows.append({q.value(0), q.value(1), q.value(2), q.value(3)});
            } catch (const Exception &e) {
                ok = false;
                error = e.message();
            }
        }
        // The block above has ended, so the worker's connection is already gone when the end is
        // reported. After a stop the caller has left ShowWait, and nothing is reported.
        if (!job.stopped)
            wait->Finish(ok, error, waitNo);
    });
    QString error;
    // Outcome 1 lets the rows through, 2 brings a message in error, and 3 means the user stopped
    // it.
    const int outcome = wait->ShowWait(QStringLiteral("提取符合指定条件的会员"), error, 2, 0, true);
    // A stopped query ends at its next row; its rows are dropped.
    job.stopped = outcome != 1;
    // The worker refers to the local job and fills its rows, so it must have ended before they are
    // read or an exception leaves this method.
    worker.join();
    if (outcome == 2)
        throw Exception(QStringLiteral("处理出错: %1").arg(error));
    if (outcome == 3)
        throw Exception(QStringLiteral("处理被人工终止"));
    fillResult(result, job.rows);
}

void MemberMobileFilter::Confirm(const MemTable &result)
{
    // The delete and the inserts belong to one transaction, and an exception on the way skips the
    // commit.
    DbTransaction t(m_db);
    m_db.exec(QStringLiteral("delete from Sel_Member"));
    const int sel = result.fieldIndex(QStringLiteral("bSelected"));
    const int id = result.fieldIndex(QStringLiteral("intMemberID"));
    for (int row = 0; row < result.rowCount(); ++row)
        if (result.valueAt(row, sel).toBool())
            m_db.exec(QStringLiteral("insert into Sel_Member (intMemberID) values (?)"), {result.valueAt(row, id)});
    t.commit();
}

// The left join keeps a chosen member whose record is gone; he comes back as a pair of empty
// strings. No order is asked for.
QList<std::pair<QString, QString>> MemberMobileFilter::SelectedNumbers()
{
    QList<std::pair<QString, QString>> rows;
    QSqlQuery q = m_db.query(QStringLiteral("select b.vhrMobilePhone, b.vhrTel from Sel_Member a"
                                          " left join su_member_Info b on a.intMemberID=b.intID"));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

} // namespace quellix
