/*
 * Builds the reminder lists and their counts as SQL over the local database. Lists go through fill
 * into a MemTable, while counts wrap the same statement text in a select count. The statements use
 * positional placeholders, so the order in which values are appended must follow the order of the
 * question marks. The bounds are checked before any query runs.
 */
#include "MemberReminderLists.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// Reads a bound in the C locale, so "12.5" is accepted but "12,5" raises, as does an empty text.
double floatOf(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw Exception(QStringLiteral("设置的提醒数值有误"));
    return v;
}

// Accepts whole numbers only: a count bound of "3.5" raises instead of being cut to 3.
int intOf(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("设置的提醒数值有误"));
    return v;
}

// Runs the query before closing the table, so a query that raises leaves the earlier rows in
// place. The cursor is put on the first row only when there is one.
void fill(DbConnection &db, const QString &sql, const QVariantList &params, MemTable &table)
{
    QSqlQuery q = db.query(sql, params);
    table.close();
    table.fillFromQuery(q);
    if (table.rowCount() > 0)
        table.moveTo(0);
}

// Expects two bound values, lower then upper, when withBegin is set, and one otherwise. A card
// whose intStatus is null fails the <> test in SQL and is left out too.
QString balanceSql(int mode, bool withBegin)
{
    QString sql = QStringLiteral("select * from (") + MemberReminderLists::MemberCardSql() +
                  QStringLiteral(") a where intStatus<>1 ") +
                  (mode == 1 ? QStringLiteral(" and intSaleType=1") : QStringLiteral(" and intSaleType=2"));
    // A card without an account row yields null, which no comparison matches. Read as 0, it
    // appears under a limit such as "at most 50".
    const QString value = mode == 1 ? QStringLiteral("iif(Balance is null, 0, Balance)")
                                    : QStringLiteral("iif(intTime is null, 0, intTime)");
    sql += withBegin ? QStringLiteral(" and ") + value + QStringLiteral(" between ? and ?")
                     : QStringLiteral(" and ") + value + QStringLiteral("<=?");
    return sql;
}

} // namespace

QString MemberReminderLists::MemberCardSql()
{
    // The limit 1 subselects and left joins keep a card without an account, member or type in the
    // result, with nulls in those columns. Balance and uses left both come from the account of
    // type 1, JF from type 3.
    return QStringLiteral(
        "select c.intID, c.vhrCardNo as vhrCardNO, t.vhrName as vhrCardTypeName, m.vhrName as vhrMemberName,"
        " m.vhrSex, m.vhrTel, m.vhrMobilePhone,"
        " (select x.decMoneySurplus from su_member_Account x where x.intCardID=c.intID and x.intType=1 limit 1) as Balance,"
        " (select x.intTimeSurplus from su_member_Account x where x.intCardID=c.intID and x.intType=1 limit 1) as intTime,"
        " (select x.decMoneySurplus from su_member_Account x where x.intCardID=c.intID and x.intType=3 limit 1) as JF,"
        " c.intStatus, c.intSaleType, c.intMemberID"
        " from su_member_CardInfo c left join su_member_Info m on m.intID=c.intMemberID"
        " left join su_member_CardType t on t.intID=c.intCardTypeID");
}

bool MemberReminderLists::LoadBalanceCards(DbConnection &db, int mode, const QString &begin, const QString &end,
                                           MemTable &cards, QString &status)
{
    // Returns before the table is touched, so cards still holds whatever it had.
    if (end.trimmed().isEmpty()) {
        status = QStringLiteral("没有设置提醒");
        return false;
    }
    // Converts by mode and may raise. This happens before the query and before status is set, so a
    // bad bound changes neither the list nor its line.
    const auto value = [mode](const QString &text) { return mode == 1 ? QVariant(floatOf(text)) : QVariant(intOf(text)); };
    const bool withBegin = !begin.trimmed().isEmpty();
    QVariantList params;
    if (withBegin)
        params << value(begin);
    // The upper bound goes last to match "between ? and ?". With begin "50" and end "100" both
    // limits are included; swapped, they match no card.
    params << value(end);
    fill(db, balanceSql(mode, withBegin), params, cards);
    if (mode == 1)
        status = withBegin ? QStringLiteral("余额在【") + begin + QStringLiteral("元 到 ") + end + QStringLiteral("元】的会员卡")
                           : QStringLiteral("余额小于等于【") + end + QStringLiteral("元】的会员卡");
    else
        status = withBegin ? QStringLiteral("剩余次数在【") + begin + QStringLiteral("次 到 ") + end + QStringLiteral("次】的会员卡")
                           : QStringLiteral("剩余次数小于等于【") + end + QStringLiteral("次】的会员卡");
    return true;
}

int MemberReminderLists::LowBalanceCardCount(DbConnection &db, int mode, double limit)
{
    if (limit < 0)
        return 0;
    // Uses left are compared with a whole number, so a limit of 3.9 becomes 3.
    const QVariant bound = mode == 1 ? QVariant(limit) : QVariant(int(limit));
    return db.scalar(QStringLiteral("select count(*) from (") + balanceSql(mode, false) + QStringLiteral(") n"), {bound})
        .toInt();
}

// Replaces the contents of params with today's date and then the bounds that are set. Days are
// counted between calendar dates: a last bill ten days before today gives 10 whatever its time of
// day. Without a settled bill the creation date is used, and a member with neither date has null
// days and drops out.
QString MemberReminderLists::noSaleSql(int begin, int end, QVariantList &params, const QDate &today)
{
    params = {today.toString(QStringLiteral("yyyy-MM-dd"))};
    QString sql = QStringLiteral(
        "select * from (select vhrCode, vhrName, vhrCardNO, vhrSex, vhrMobilePhone, vhrTel, dtmCreateTime,"
        " dtmLastSaleDate, cast(julianday(?) - julianday(date(ifnull(dtmLastSaleDate, dtmCreateTime))) as integer)"
        " as intDays, txtRemark from (select m.vhrCode, m.vhrName,"
        " (select c.vhrCardNo from su_member_CardInfo c where c.intMemberID=m.intID and ifnull(c.intStatus,0)=0"
        " order by c.intID limit 1) as vhrCardNO, m.vhrSex, m.vhrMobilePhone, m.vhrTel, m.dtmCreateTime,"
        " (select max(s.dtmFillDate) from Sale_Bill s where s.intBuyerID=m.intID and ifnull(s.intBackOut,0)=0"
        " and ifnull(s.dtmAccountTime,'')<>'') as dtmLastSaleDate, null as txtRemark"
        " from su_member_Info m where ifnull(m.intIsDel,0)=0) d) x where intDays is not null");
    // A negative bound adds neither condition nor value. With begin 30 and end -1 the statement
    // ends in intDays>=30 and params holds two values.
    if (begin >= 0) {
        sql += QStringLiteral(" and intDays>=?");
        params << begin;
    }
    if (end >= 0) {
        sql += QStringLiteral(" and intDays<=?");
        params << end;
    }
    return sql;
}

void MemberReminderLists::LoadNoSaleMembers(DbConnection &db, const QDate &today, int begin, int end,
                                            MemTable &members)
{
    QVariantList params;
    // The order is added here and not in noSaleSql, because the count built on the same text has
    // no use for it. The longest absence comes first, and equal days are sorted by code.
    const QString sql = noSaleSql(begin, end, params, today) + QStringLiteral(" order by intDays desc, vhrCode");
    fill(db, sql, params, members);
}

int MemberReminderLists::NoSaleMemberCount(DbConnection &db, const QDate &today, int minDays)
{
    // Needed because noSaleSql takes a negative bound as open, which would count members whatever
    // their days.
    if (minDays < 0)
        return 0;
    QVariantList params;
    // The limit itself is included: with minDays 30, a member at exactly 30 days is counted.
    const QString sql = noSaleSql(minDays, -1, params, today);
    return db.scalar(QStringLiteral("select count(*) from (") + sql + QStringLiteral(") n"), params).toInt();
}

void MemberReminderLists::LoadRanking(DbConnection &db, bool allDates, const QDate &begin, const QDate &end,
                                      MemTable &rows, const std::function<void(const QString &)> &trace)
{
    // Calling an empty std::function would throw, and the default trace is empty.
    const auto step = [&trace](const QString &s) {
        if (trace)
            trace(s);
    };
    step(QStringLiteral("LoadData=1"));
    QVariantList params;
    QString dates;
    // One invalid date is enough to drop the filter and rank all bills. With both valid, the first
    // and last day count in full, since date() strips the time.
    if (!allDates && begin.isValid() && end.isValid()) {
        dates = QStringLiteral(" and date(dtmFillDate) between date(?) and date(?)");
        params << begin.toString(QStringLiteral("yyyy-MM-dd")) << end.toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Bills are grouped by buyer id alone, so a changed name does not split a total. Code, name
    // and sex each come from the buyer's lowest-numbered bill that has a value, so they may stem
    // from different bills. A bill without a buyer name fails the "not like" test and is not
    // summed.
    const QString sql =
        QStringLiteral(
            "select * , (select vhrBuyerCode from Sale_Bill where intBuyerID = y.intBuyerID and vhrBuyerCode is not null"
            " order by intID limit 1) as vhrBuyerCode , (select vhrBuyerName from Sale_Bill where intBuyerID ="
            " y.intBuyerID and vhrBuyerName is not null order by intID limit 1) as vhrBuyerName , (select intBuyerSex"
            " from Sale_Bill where intBuyerID = y.intBuyerID and intBuyerSex is not null order by intID limit 1) as"
            " intBuyerSex  from (  select * from (  Select intBuyerID,  Sum(decAccountReceivable) AS TotalMoney,"
            " Count(*) AS SaleCount  From Sale_Bill  Where intBackOut=0 and intIsAccount=1 And intBuyerID>0  And"
            " vhrBuyerName not like '%散客%' ") +
        dates + QStringLiteral(" Group By intBuyerID  ) z  ) y  Order By TotalMoney Desc");
    // If the query raises, the trace ends at this step.
    step(QStringLiteral("LoadData=2"));
    fill(db, sql, params, rows);
    step(QStringLiteral("LoadData=3"));
    step(QStringLiteral("LoadData=4"));
    step(QStringLiteral("LoadFooter=1"));
}

} // namespace quellix
