// The local answers that only read the mirror: card and member look-ups,
// card types, the password check, member credit and time-item accounts.
#include "Tdm_SvrReduData.h"

#include "SvrReduDataRows.h"
#include "remote/TCardNoNotFoundException.h"
#include "core/tools/CardSecretHash.h"

#include <QSqlError>
#include <QThread>

#include <algorithm>

namespace quellix {

using namespace mirror;

namespace {

// The accounts a card view reads: f its money account, g the package money
// account, d the points account; the sums over its account set are read per
// card where they are needed.
QString cardViewJoins(const char *moneyTypes)
{
    // The list of types goes into the SQL as text, so it takes the callers' fixed lists ("1" or
    // "1,2") and no value from outside. Each account is joined by one id, the lowest of its kind,
    // so a card with several accounts still gives one row. A card without such an account keeps
    // its row, with nulls in the f, g or d columns.
    return QStringLiteral(
               " left join su_member_Account f on f.intID=(select min(a.intID) from su_member_Account a"
               " where a.intCardID=c.intID and a.intType in (%1))"
               " left join su_member_Account g on g.intID=(select min(a.intID) from su_member_Account a"
               " where a.intCardID=c.intID and a.intType=4)"
               " left join su_member_Account d on d.intID=c.intCentAccountID")
        .arg(QLatin1String(moneyTypes));
}

// The sums over a card's account set, and the balance columns both card
// views share (f the money account, g the package money account).
#define MIRROR_SET_MONEY                                                                                              \
    "(select sum(a.decMoneySurplus) from su_Card_AccountSet s join su_member_Account a on a.intID=s.intAccountID"  \
    " where s.intCardID=c.intID)"
// Like the money sum, a scalar subquery per card: it adds no rows to the view, and gives null, not
// 0, for a card whose account set is empty.
#define MIRROR_SET_FUND                                                                                               \
    "(select sum(a.decFundSurplus) from su_Card_AccountSet s join su_member_Account a on a.intID=s.intAccountID"   \
    " where s.intCardID=c.intID)"
// The fields the card windows read beside the balances, as the server's card
// answer names them: the money account, the member's credit, the parent card.
#define MIRROR_CARD_ACCOUNTS                                                                                          \
    " f.decMoneySurplus as MoneyAccountBalance, f.decMoneySurplus as MoneyAccountBalance2, f.intID as AccountID,"  \
    " ifnull((select ca.decMoneySurplus from su_member_Account ca where ca.intID=m.intMemberCreditAccountID), 0)"   \
    " as decMemberCreditBalance, 0 as decPresentMoneyBalance, c.intParentCardID as intParentCardID,"             \
    " (select pc.vhrCardNo from su_member_CardInfo pc where pc.intID=c.intParentCardID) as vhrParentCardNo,"
// Sale types 1 and 2 read their own account f, other types the sum over the set. With 80 on f and
// 200 over the set, type 1 shows a Balance of 80 and type 3 one of 200, while MoneySurplus for
// type 3 comes from g alone. The text ends with a comma through MIRROR_CARD_ACCOUNTS, so another
// column has to follow it. It needs the aliases c, m, f and g in the query.
#define MIRROR_CARD_BALANCES                                                                                          \
    " iif(c.intSaleType in (1,2), f.decMoneySurplus, " MIRROR_SET_MONEY ") as Balance,"                           \
    " iif(c.intSaleType in (1,2), f.decMoneySurplus, " MIRROR_SET_MONEY ") as Balance2,"                          \
    " iif(c.intSaleType in (1,2), f.decMoneySurplus, " MIRROR_SET_MONEY ") as TotalAccountMoney,"                 \
    " iif(c.intSaleType in (1,2), f.intTimeSurplus, 0) as Time, iif(c.intSaleType in (1,2), f.intTimeSurplus, 0) as Time2," \
    " iif(c.intSaleType in (1,2), f.decFundSurplus, " MIRROR_SET_FUND ") as FundSurplus,"                         \
    " iif(c.intSaleType in (1,2), f.decFundSurplus, " MIRROR_SET_FUND ") as FundSurplus2,"                        \
    " iif(c.intSaleType in (1,2), f.decMoneySurplus, g.decMoneySurplus) as MoneySurplus,"                       \
    MIRROR_CARD_ACCOUNTS

// Password and safe key are kept as hashes only: the views hand back none.
const char *kCardViewByNumber =
    "select c.intID as ID, c.vhrCardNo as CardNO, c.intMemberID as MemberID, c.intSaleType as SaleType,"
    " c.intStatus as Status, c.vhrStatusReason as StatusReason, null as Password, null as SafeKey,"
    " c.decTimeMoney as TimeMoney, c.decTimeRate as TimeRate, c.decDiscount as Discount,"
    " c.dtmLiftTerminateTime as LiftTerminateTime, c.intCardTypeID as CardTypeID, ? as ShopID, 1 as CardProperty,"
    " c.decCredit as CreditLimitMoney, c.decCredit as Credit, t.vhrCode as CardTypeCode, t.vhrName as CardTypeName,"
    " t.decJFRate as JFRate, t.decAccountMinimumMoney as AccountMinimumMoney, m.vhrCode as MemberCode,"
    " m.vhrName as MemberName, m.vhrBirthDay as Birthday, m.vhrBirthDay as Birth, m.intIsCNBirth as IsCNBirth,"
    " m.vhrMobilePhone as MobilePhone, m.vhrTel as Tel, m.vhrPostCode as PostCode, m.vhrAddress as Address,"
    " m.vhrSex as Sex, m.vhrSketchImage as SketchImage, m.vhrMainImage as MainImage, null as ShopName,"
    " null as CreateTime, null as CreateMan, null as EditTime, null as EditMan, null as Remark, null as ShortCode,"
    " null as CardID, d.decMoneySurplus as JF,"
    MIRROR_CARD_BALANCES
    " iif(c.intSaleType in (1,2), f.decFundSurplus, g.decFundSurplus) as ValidSurplusFundMoney"
    " from su_member_CardInfo c join su_member_Info m on m.intID=c.intMemberID"
    " join su_member_CardType t on t.intID=c.intCardTypeID";

// The list view stops before the account joins: cardViewJoins has to be added before the where, or
// f, g and d are unknown to SQLite. Its two question marks come first in the statement, the shop
// id and then the shop name, so their values lead the parameters. Numbers that the view by card
// number may leave null are turned into 0 here, such as TimeRate and Discount.
const char *kCardViewPage =
    "select c.intID as ID, c.vhrCardNo as CardNO, c.intMemberID as MemberID, c.intSaleType as SaleType,"
    " c.intStatus as Status, c.vhrStatusReason as StatusReason, null as Password, null as SafeKey,"
    " ifnull(c.decTimeMoney,0) as TimeMoney, ifnull(c.decTimeRate,0) as TimeRate, ifnull(c.decDiscount,0) as Discount,"
    " c.dtmLiftTerminateTime as LiftTerminateTime, c.intCardTypeID as CardTypeID, ? as ShopID, 1 as CardProperty,"
    " ifnull(c.decCredit,0) as CreditLimitMoney, ifnull(c.decCredit,0) as Credit, t.vhrCode as CardTypeCode,"
    " t.vhrName as CardTypeName, ifnull(t.decJFRate,0) as JFRate,"
    " ifnull(t.decAccountMinimumMoney,0) as AccountMinimumMoney, m.vhrCode as MemberCode, m.vhrName as MemberName,"
    " m.vhrBirthDay as Birth, ifnull(m.intIsCNBirth,0) as IsCNBirth, m.vhrMobilePhone as MobilePhone, m.vhrTel as Tel,"
    " m.vhrPostCode as PostCode, m.vhrAddress as Address, m.vhrSex as Sex, m.vhrSketchImage as SketchImage,"
    " m.vhrMainImage as MainImage, ? as ShopName, c.dtmCreateTime as CreateTime, null as CreateMan,"
    " null as EditTime, null as EditMan, null as Remark, m.vhrShortCode as ShortCode, null as CardID,"
    " 0 as GainMoneyRote, ifnull(d.decMoneySurplus,0) as JF,"
    MIRROR_CARD_BALANCES
    " iif(c.intSaleType in (1,2), f.decFundSurplus, " MIRROR_SET_FUND ") as ValidSurplusFundMoney"
    " from su_member_CardInfo c join su_member_Info m on m.intID=c.intMemberID"
    " join su_member_CardType t on t.intID=c.intCardTypeID";

// One card, by its key.
const char *kCardViewById =
    "select c.intID as ID, c.vhrCardNo as CardNO, c.intMemberID as MemberID, c.intSaleType as SaleType,"
    " c.intStatus as Status, null as StatusReason, null as Password, null as SafeKey, c.decTimeMoney as TimeMoney,"
    " c.decTimeRate as TimeRate, ifnull(c.decDiscount,1) as Discount, c.intCardTypeID as CardTypeID, ? as ShopID,"
    " ifnull(c.decCredit,0) as Credit, t.vhrCode as CardTypeCode, t.vhrName as CardTypeName, t.decJFRate as JFRate,"
    " m.vhrCode as MemberCode, m.vhrName as MemberName, null as Birthday, m.vhrBirthDay as Birth,"
    " m.intIsCNBirth as IsCNBirth, m.vhrMobilePhone as MobilePhone, m.vhrTel as Tel, null as PostCode,"
    " null as Address, ifnull(m.vhrSex,'男') as Sex, m.vhrSketchImage as vhrSketchImage,"
    " m.vhrMainImage as vhrMainImage, c.dtmCreateTime as CreateTime, null as CreateMan, null as EditTime,"
    " null as EditMan, null as Remark, null as CardID, d.decMoneySurplus as JF,"
    " iif(c.intSaleType=1, f.decMoneySurplus, 0) as Balance, iif(c.intSaleType=1, f.decMoneySurplus, 0) as Balance2,"
    " iif(c.intSaleType=2, f.intTimeSurplus, 0) as Time, iif(c.intSaleType=2, f.intTimeSurplus, 0) as Time2,"
    " f.decFundSurplus as FundSurplus, iif(c.intSaleType=1, f.decFundSurplus, 0) as FundSurplus2,"
    " iif(c.intSaleType=1, f.decFundSurplus, 0) as ValidSurplusFundMoney,"
    MIRROR_CARD_ACCOUNTS
    " c.intParentCardID as ParentCardID, p.vhrCardNo as ParentCardNo"
    " from su_member_CardInfo c join su_member_Account f on f.intID=(select min(a.intID) from su_member_Account a"
    " where a.intCardID=c.intID and a.intType=1)"
    " left join su_member_Info m on m.intID=c.intMemberID left join su_member_CardType t on t.intID=c.intCardTypeID"
    " left join su_member_Account d on d.intID=c.intCentAccountID"
    " left join su_member_CardInfo p on p.intID=c.intParentCardID where c.intID=?";

// The length of the runs of a mobile phone kept in su_member_Info_Phone6.
constexpr int kPhoneRun = 6;

// Folds letters as SQLite's lower() and like do: ASCII letters only.
QString asciiLower(QString text)
{
    // 'A' (65) becomes 'a' (97). Letters outside A to Z stay as they are, since a wider folding
    // such as toLower() would give text that SQLite's own folding does not produce.
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

// The conditions of a look-up text; values bound, never written into the SQL.
QString lookUpWhere(const QString &lookUp, bool cards, QVariantList &params)
{
    // Both forms start with "where", so each later condition can simply be added with "and".
    // Members marked deleted are left out of both lists, and the card list also leaves out cards
    // whose status is not 0. The text relies on the aliases m and, for cards, c and t in the
    // caller's query.
    QString where = cards ? QStringLiteral(" where (c.intStatus=0) and (m.intIsDel=0 or m.intIsDel is null)")
                          : QStringLiteral(" where (m.intIsDel=0 or m.intIsDel is null)");
    // Each helper adds its condition and its value together, and adds neither for an empty
    // argument. That keeps the question marks and the parameters in the same order, which
    // positional binding depends on.
    const auto like = [&](const char *key, const char *column) {
        const QString value = argOf(lookUp, key);
        if (value.isEmpty())
            return;
        where += QStringLiteral(" and (%1 like ?)").arg(QLatin1String(column));
        params << QStringLiteral("%") + value + QStringLiteral("%");
    };
    // Only an empty argument drops the condition: "0" is compared as 0, and text that is no number
    // becomes 0 too.
    const auto equal = [&](const char *key, const char *column) {
        const QString value = argOf(lookUp, key);
        if (value.isEmpty())
            return;
        where += QStringLiteral(" and (%1=?)").arg(QLatin1String(column));
        params << value.toLongLong();
    };
    // A member column is searched through its trigram index, which finds a
    // part of three characters or more without reading every member.
    const auto memberLike = [&](const char *key, const char *column) {
        const QString value = argOf(lookUp, key);
        if (value.isEmpty())
            return;
        // A trigram index holds no entry for fewer than three characters: "li" is therefore
        // compared with the member column itself, while "lin" goes through su_member_Info_Find,
        // whose rowid is the member's id.
        if (value.size() < 3)
            where += QStringLiteral(" and (m.%1 like ?)").arg(QLatin1String(column));
        else
            where += QStringLiteral(" and (m.intID in (select rowid from su_member_Info_Find where %1 like ?))")
                         .arg(QLatin1String(column));
        params << QStringLiteral("%") + value + QStringLiteral("%");
    };
    // The first argument is the key in the look-up text, the second the column. The column name is
    // written into the SQL, so it is always a literal here.
    memberLike("PYCode", "vhrShortCode");
    // Six characters or more of a mobile phone: the members holding its last
    // six (or a number too long to be kept in runs), checked in full.
    const QString phone = argOf(lookUp, "MobilePhone");
    // A % or _ in the number is a wildcard to like, but an exact run cannot match one, so such a
    // number takes the other branch.
    if (phone.size() >= kPhoneRun && !phone.contains(QLatin1Char('%')) && !phone.contains(QLatin1Char('_'))) {
        where += QStringLiteral(" and (m.intID in (select intMemberID from su_member_Info_Phone6 where vhrPart in (?, ''))"
                                " and m.vhrMobilePhone like ?)");
        // For 13812345678 the run is 345678. A phone that contains the whole number also contains
        // that run, so the narrowing loses nobody; the like then drops members who share only the
        // run. The run is folded because "in" compares case exactly, where like does not. The
        // empty part brings in the numbers not kept in runs.
        params << asciiLower(phone.right(kPhoneRun)) << QStringLiteral("%") + phone + QStringLiteral("%");
    } else {
        // A number shorter than a run, or one with wildcards, is searched like the other member
        // columns; an empty one adds no condition.
        memberLike("MobilePhone", "vhrMobilePhone");
    }
    memberLike("MemberName", "vhrName");
    // The birthday reminder asks for the members born between two days of
    // the year, as the server answers it; the desk counts what its list shows.
    if (!cards && argOf(lookUp, "LookUpType").compare(QLatin1String("ByBirthday"), Qt::CaseInsensitive) == 0) {
        // Skips the year and its dash: 2024-12-25 gives 12-25. Month and day with leading zeros
        // sort as text in calendar order, which the comparisons below rely on.
        const QString from = argOf(lookUp, "Birthday1").mid(5, 5);
        const QString to = argOf(lookUp, "Birthday2").mid(5, 5);
        // Late December to early January wraps round the year's end.
        where += from <= to ? QStringLiteral(" and (strftime('%m-%d', m.vhrBirthDay) between ? and ?)")
                            : QStringLiteral(" and (strftime('%m-%d', m.vhrBirthDay) >= ? or strftime('%m-%d', m.vhrBirthDay) <= ?)");
        // Both forms of the condition take the same two values in the same order. From 12-25 to
        // 01-05, the second form finds 12-30 as well as 01-02, where a "between" would find
        // nothing. A birthday SQLite cannot read as a date gives null and matches neither form.
        params << from << to;
    }
    // These conditions name c and t, which only the card queries join; in a member query they
    // would make the statement fail.
    if (cards) {
        like("CardNo", "c.vhrCardNo");
        equal("MemberID", "c.intMemberID");
        equal("CardTypeID", "c.intCardTypeID");
        like("CardType", "t.vhrName");
    }
    return where;
}

#undef MIRROR_CARD_BALANCES
#undef MIRROR_SET_FUND
#undef MIRROR_SET_MONEY

} // namespace

// Runs a select and copies its rows into the table. On the thread this object lives on, the
// prepared statement is kept under its SQL text and used again; other threads run a fresh query on
// the connection db() gives them. Values are bound, so a look-up's text changes only with the
// conditions that are filled in, which keeps the number of kept statements small. SQL with values
// written into it would add an entry for each value.
void Tdm_SvrReduData::QueryTable(const QString &sql, const QVariantList &params, MemTable &rows)
{
    DbConnection &c = db();
    // A prepared statement belongs to its connection, and Qt allows a connection only on its own
    // thread. This test also keeps other threads out of m_ownThreadStatements, which is used here
    // without a lock.
    if (QThread::currentThread() != thread()) {
        QSqlQuery q = c.query(sql, params);
        rows.fillFromQuery(q, true);
        return;
    }
    auto it = m_ownThreadStatements.find(sql);
    if (it == m_ownThreadStatements.end()) {
        // The rows are read once from first to last, so the driver need not keep earlier ones. The
        // setting has to come before the statement is run.
        QSqlQuery q(c.database());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            c.raiseFor(q.lastError(), sql);
        // Stored only after a successful prepare, so a statement that could not be prepared is not
        // found here by the next call.
        it = m_ownThreadStatements.insert(sql, std::move(q));
    }
    QSqlQuery &q = it.value();
    // Bound by position: the list must follow the order of the question marks in the SQL, starting
    // with those in the column list.
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, DbConnection::toDbValue(params[i]));
    // The error is copied before the erase, because q refers to the map's entry and is gone with
    // it. Without the entry, the next call with this SQL prepares it anew.
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        m_ownThreadStatements.erase(it);
        c.raiseFor(error, sql);
    }
    rows.fillFromQuery(q, true);
    // The statement stays in the map, so its result is let go here; left open, it could hold
    // SQLite's read on the shop file until the next use. The rows are in the table by then.
    q.finish();
}

// The whole result is read first and the page is cut from it by rowsReply, so the SQL carries no
// limit and a late page costs as much as the first.
QString Tdm_SvrReduData::CardViewReply(const QString &sql, const QVariantList &params, int firstRow, int maxRows)
{
    MemTable rows;
    QueryTable(sql, params, rows);
    return rowsReply(rows, firstRow, maxRows);
}

// The complete statement for one card number, with the shop id as its first value and the number
// as its second. Account f is limited to type 1 here, where the card list also accepts type 2.
QString Tdm_SvrReduData::CardViewByNumberSql()
{
    return QLatin1String(kCardViewByNumber) + cardViewJoins("1") + QStringLiteral(" where c.vhrCardNo=? and c.intStatus=0");
}

// Finds a card in use by its number, without the blanks around it. The view asks for status 0, so
// a card with another status is answered with the same exception as an unknown number.
QString Tdm_SvrReduData::GetMemberCardByCardNO(int shopId, const QString &cardNo)
{
    // Built once and shared by later calls; the unchanging text is also the key under which
    // QueryTable keeps the prepared statement.
    static const QString sql = CardViewByNumberSql();
    MemTable table;
    QueryTable(sql, {shopId, cardNo.trimmed()}, table);
    if (table.rowCount() == 0)
        throw TCardNoNotFoundException(QString());
    return rowsReply(table, 0, 0);
}

// Compares the password with the stored hash and may write: after a right password, a hash in an
// old form is replaced. That update also asks for the old hash in the row, so a password changed
// by someone else in between is not overwritten. A wrong password gives false, while a card the
// mirror does not hold raises an exception.
bool Tdm_SvrReduData::CheckMemberCardPW(int, int cardId, const QString &password)
{
    QSqlQuery q = db().query(QStringLiteral("select vhrPassword from su_member_CardInfo where intID=?"), {cardId});
    if (!q.next())
        throw TCardNoNotFoundException(QString());
    // Hashes compared: exact, case counts; a card without password takes only
    // an empty one.
    const QString stored = q.value(0).toString();
    // Lets go of the select before the hashing and the update below, so no open read on this
    // connection outlasts its use.
    q = QSqlQuery();
    // Two stored forms are told apart. One that CardSecretHash recognises is checked by it; any
    // other is compared with SecretHash, which also takes the card id, so it cannot be checked
    // from the password alone.
    const bool right = CardSecretHash::IsHash(stored) ? CardSecretHash::Matches(stored, password)
                                                      : stored == SecretHash(cardId, password);
    // A row kept in an old fast form is made again in the slow one now that
    // the password is known to be right.
    if (right && CardSecretHash::NeedsRehash(stored))
        db().exec(QStringLiteral("update su_member_CardInfo set vhrPassword=? where intID=? and vhrPassword=?"),
                  {CardSecretHash::Make(password), cardId, stored});
    return right;
}

// Builds Data/Rows with one Row per card type, each field a child element whose Value attribute
// holds the text. An empty table still gives the document with an empty Rows.
QString Tdm_SvrReduData::GetMemberCardTypeListXMLString(int shopId)
{
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Data"), QStringLiteral("GB2312"));
    QDomElement rows = doc.createElement(QStringLiteral("Rows"));
    doc.documentElement().appendChild(rows);
    // Columns are read by position below, so a column added in the middle shifts the numbers after
    // it. Stopped types are not filtered out; they go along with their IsStop value.
    QSqlQuery q = db().query(QStringLiteral("select intID, vhrCode, vhrName, intSaleType, decTimeMoney, decTimeRate,"
                                            " decDiscount, decJFRate, intIsStop, decBaseValue, intIsGlobal, intLifeDays,"
                                            " decAccountMinimumMoney from su_member_CardType order by vhrCode"));
    int position = 0;
    while (q.next()) {
        QDomElement row = doc.createElement(QStringLiteral("Row"));
        rows.appendChild(row);
        // The order of these calls is the order of the elements in the row.
        const auto put = [&](const char *name, const QString &value) {
            QDomElement e = doc.createElement(QLatin1String(name));
            e.setAttribute(QStringLiteral("Value"), value);
            row.appendChild(e);
        };
        // A null stays an empty text, so a rate that was never set can be told from a rate of 0.
        const auto num = [&](int column) { return q.value(column).isNull() ? QString() : numberText(q.value(column).toDouble()); };
        put("ID", q.value(0).toString());
        put("ShopID", QString::number(shopId));
        put("Code", q.value(1).toString());
        put("Name", q.value(2).toString());
        put("SaleType", q.value(3).toString());
        put("TimeMoney", num(4));
        put("TimeRate", num(5));
        put("Discount", num(6));
        put("JFRate", num(7));
        // Counts from 1 in the order of the type codes, so it is a place in this answer and can
        // change when a type is added.
        put("ShowNO", QString::number(++position));
        put("Remark", QString());
        put("IsStop", q.value(8).toString());
        put("BaseValue", num(9));
        // Unlike the fields written through num, a null here is sent as 0.
        put("IsGlobal", QString::number(q.value(10).toInt()));
        put("LifeDays", QString::number(q.value(11).toInt()));
        put("GainMoneyRote", QStringLiteral("1"));
        put("AccountMinimumMoney", num(12));
    }
    return documentText(doc);
}

// Uses the same conditions as GetMemberByLookUp, so the count fits the pages. The account join is
// missing because a left join by account id changes only the columns there, not which members are
// found.
int Tdm_SvrReduData::GetMemberTotalRecordsByLookUp(int, const QString &lookUp)
{
    QVariantList params;
    const QString where = lookUpWhere(lookUp, false, params);
    return db().scalar(QStringLiteral("select count(*) as intCount from su_member_Info m") + where, params, 0).toInt();
}

QString Tdm_SvrReduData::GetMemberByLookUp(int shopId, const QString &lookUp, int firstRow, int maxRows)
{
    // The shop id fills the question mark in the column list, which stands before those of the
    // where; lookUpWhere then adds its values behind it.
    QVariantList params{shopId};
    const QString where = lookUpWhere(lookUp, false, params);
    const QString sql = QStringLiteral(
        "select m.intID as ID, m.vhrCode as Code, m.vhrName as Name, m.vhrSex as Sex, m.vhrBirthDay as Birth,"
        " m.intIsCNBirth as IsCNBirth, m.vhrShortCode as ShortCode, m.vhrShortCode as vhrShortCode, m.vhrTel as Tel,"
        " m.vhrMobilePhone as MobilePhone, m.vhrAddress as Address, m.vhrPostCode as PostCode,"
        " m.vhrSketchImage as vhrSketchImage, m.vhrMainImage as vhrMainImage, m.dtmCreateTime as CreateTime,"
        " m.intMemberCreditAccountID as MemberCreditAccountID, m.decCreditLimitMoney as decCreditLimitMoney,"
        " m.decCreditLimitMoney as decValidLimitMoney, a.decMoneySurplus as MoneySurplus,"
        " a.decMoneySurplus as decCreditAccountSurplus,"
        " (select count(*) from su_member_CardInfo k where k.intMemberID=m.intID) as CardCount, ? as ShopID,"
        " null as CreateMan, null as Remark, null as EditTime, null as Introducer, null as CardID, null as EditMan"
        " from su_member_Info m left join su_member_Account a on a.intID=m.intMemberCreditAccountID")
                        + where + QStringLiteral(" order by m.vhrCode");
    // A page reads its own rows, in code order through the code's index,
    // not every member the look-up finds; no page size: all of them.
    if (maxRows < 1) {
        // Without a page size firstRow is ignored as well, and the answer starts at the first
        // member.
        QSqlQuery q = db().query(sql, params);
        return rowsReply(q, 0, 0);
    }
    // The page's two values come last, as their question marks do. With firstRow 40 and maxRows 20
    // the query skips 40 members and reads the next 20; a negative firstRow counts as 0.
    QSqlQuery q = db().query(sql + QStringLiteral(" limit ? offset ?"), params << maxRows << std::max(0, firstRow));
    // The SQL has already skipped the earlier rows, so the first row is 0 here; passing firstRow
    // again would skip them twice.
    return rowsReply(q, 0, maxRows);
}

// Joins member and type as the card list does, so a card lacking either is missing from the count
// and from the list alike. Conditions on t.vhrName also need the type join.
int Tdm_SvrReduData::GetMemberCardTotalRecordsByLookUp(int, const QString &lookUp)
{
    QVariantList params;
    const QString where = lookUpWhere(lookUp, true, params);
    return db().scalar(QStringLiteral("select count(*) as intCount from su_member_CardInfo c"
                                      " join su_member_Info m on m.intID=c.intMemberID"
                                      " join su_member_CardType t on t.intID=c.intCardTypeID")
                           + where,
                       params, 0)
        .toInt();
}

QString Tdm_SvrReduData::GetMemberCardByLookUp(int shopId, const QString &lookUp, int firstRow, int maxRows)
{
    // Shop id and shop name stand first, for the two question marks in the column list of
    // kCardViewPage; the look-up's values follow.
    QVariantList params{shopId, QStringLiteral("本店")};
    const QString where = lookUpWhere(lookUp, true, params);
    // With "1,2" the account f can be of either type, so a card whose only account is of type 2
    // still gets its balance and times. The where has to come after these joins.
    return CardViewReply(QLatin1String(kCardViewPage) + cardViewJoins("1,2") + where + QStringLiteral(" order by c.vhrCardNo"),
                         params, firstRow, maxRows);
}

// Shows one card by its id, whatever its status, unlike the look-up by number. The view requires
// an account of type 1, so a card without one gives no row and ends in the same exception as an
// unknown id.
QString Tdm_SvrReduData::GetMemberCardXMLString(int shopId, int cardId)
{
    MemTable table;
    QueryTable(QLatin1String(kCardViewById), {shopId, cardId}, table);
    // A card the mirror does not hold yet (one just issued) is the
    // server's to show.
    if (table.rowCount() == 0)
        throw TCardNoNotFoundException(QString());
    return rowsReply(table, 0, 0, true);
}

// Answers with a parameter text instead of rows. Member and credit account are joined strictly, so
// an unknown member and a member without a credit account both end in the exception.
QString Tdm_SvrReduData::MemberCredit_GetInfo(int memberId)
{
    QSqlQuery q = db().query(QStringLiteral("select a.intID, a.decMoneySurplus, m.vhrCode, m.vhrName, m.decCreditLimitMoney"
                                            " from su_member_Info m join su_member_Account a"
                                            " on a.intID=m.intMemberCreditAccountID where m.intID=?"),
                             {memberId});
    if (!q.next())
        throw TCannotDisposeException(QString());
    QString params;
    // A null limit reads as 0 and is then treated like one that is set to 0.
    const double limit = q.value(4).toDouble();
    Tvx_StrTools::SetParamValue(params, QStringLiteral("AccountID"), q.value(0).toString());
    Tvx_StrTools::SetParamValue(params, QStringLiteral("AccountSurplus"), numberText(q.value(1).toDouble()));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("MemberCode"), q.value(2).toString());
    Tvx_StrTools::SetParamValue(params, QStringLiteral("MemberName"), q.value(3).toString());
    // A limit of 0 is sent as -1, any other as its own number: 500 stays 500.
    Tvx_StrTools::SetParamValue(params, QStringLiteral("LimitMoney"), limit == 0 ? QStringLiteral("-1") : numberText(limit));
    // A fixed answer: neither the surplus nor the limit has a say in it.
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CanUsed"), QStringLiteral("true"));
    return params;
}

// Lists the card's count items, the entries of its account set with category 3. An item is named
// through the local product its global key points to, so items without a local product, or with a
// stopped one, are left out. A card with no items, or an argument without a card id, still gets a
// succeeded answer with an empty set.
QDomDocument Tdm_SvrReduData::Card_GetTimeItemAccountInfoSet(const QString &args)
{
    // The decValid columns repeat the surplus columns, so nothing is held back from them. A
    // product with no stop mark counts as running.
    QSqlQuery q = db().query(
        QStringLiteral("select s.intAccountID as intAccountID, s.intPackageID as intPackageID,"
                       " ifnull(a.decTimeSurplus,0) as decTimeSurplus, ifnull(a.decTimeSurplus,0) as decValidTimeSurplus,"
                       " ifnull(a.decMoneySurplus,0) as decMoneySurplus, ifnull(a.decMoneySurplus,0) as decValidMoneySurplus,"
                       " s.intItemID as intItemID, p.vhrName as vhrItemName"
                       " from su_Card_AccountSet s join su_member_Account a on a.intID=s.intAccountID"
                       " join Sys_GlobalKeyCorrRecords k on k.intTableID=46 and k.intGlobalKey=s.intItemID"
                       " join ProductItem p on p.intID=k.intLocalKey and ifnull(p.bitIsStop,0)=0"
                       " where s.intCardID=? and s.intAccountCate=3 order by s.intID"),
        {argOf(args, "CardID").toLongLong()});
    QDomDocument doc = succeededDocument(QStringLiteral("Result"));
    // A QDomElement is a handle to the node inside the document, so what is appended through root
    // and set is part of the doc returned below.
    QDomElement root = doc.documentElement();
    QDomElement set = doc.createElement(QStringLiteral("AccountInfoSet"));
    root.appendChild(set);
    MemTable table;
    table.fillFromQuery(q, true);
    RecordSetWriteOptions options;
    options.nullMarkers = true;
    Tvx_XMLTools::SaveDataSetToXml(set, table, options);
    return doc;
}

// Answers yes for every card: the arguments are not looked at and the mirror is not read.
QDomDocument Tdm_SvrReduData::Card_CanFund(const QString &)
{
    QDomDocument doc = succeededDocument(QStringLiteral("Result"));
    QDomElement root = doc.documentElement();
    root.setAttribute(QStringLiteral("Can"), QStringLiteral("true"));
    return doc;
}

} // namespace quellix
