#include "CardHistoryData.h"

#include "CardLedger.h"
#include "MemberServiceData.h"
#include "ShopSession.h"

#include <QSqlQuery>

namespace quellix {

namespace {
using D = MemberServiceData;
} // namespace

qint64 CardHistoryData::appendAccountSet(const QSqlDatabase &db, QDomElement parent, qint64 cardId)
{
    // Single time items are listed as one pseudo package (id 0) when the
    // card has any.
    QSqlQuery q = D::exec(
        db,
        QStringLiteral("SELECT 1 AS intID, ? AS intAccountID, ? AS vhrAccountName, 1 AS intType, 0 AS intStatus,"
                       " '' AS dtmLifeLimitDate, 0 AS intPackageID, 1 AS intOrder, 0 AS intSub"
                       " UNION ALL SELECT 2, ?, ?, 2, 0, '', 0, 2, 0"
                       " UNION ALL SELECT 100 + a.ID, a.ID, iif(a.AccountCate=6, ?, ifnull(x.Name, '')),"
                       " iif(a.AccountCate=6, 3, 4), a.Status, a.LifeLimitDate, 0, 3, a.ID FROM SvrCardAccounts a"
                       " LEFT JOIN SvrExtraAccountCates x ON x.ID=a.ACateID WHERE a.CardID=? AND a.AccountCate IN (4, 6)"
                       " UNION ALL SELECT 1000000 + p.ID, 0, ifnull(p.BillCode, '') || ' ' || ?, 5, p.Status,"
                       " p.LifeLimitDate, p.ID, 4, p.ID FROM SvrCardPackages p WHERE p.CardID=?"
                       " UNION ALL SELECT 999999, 0, ?, 6, 0, '', 0, 5, 0 WHERE EXISTS (SELECT 1 FROM SvrCardAccounts"
                       " WHERE CardID=? AND AccountCate=3 AND PackageID=0)"
                       " ORDER BY intOrder, intSub"),
        {cardAccountId(cardId, CardLedger::Money), QStringLiteral("卡金账户"), cardAccountId(cardId, CardLedger::Points),
         QStringLiteral("卡积分账户"), QStringLiteral("卡赠送账户"), cardId, QStringLiteral("套餐"), cardId,
         QStringLiteral("普通计次项目"), cardId});
    D::appendRecordSet(parent, q);
    return cardAccountId(cardId, CardLedger::Money);
}

void CardHistoryData::appendTimeItems(const QSqlDatabase &db, QDomElement parent, qint64 cardId)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT a.ID AS intID, a.ID AS intAccountID, '项目' || a.ItemID"
                                             " AS vhrItemName, a.Status AS intStatus, a.PackageID AS intPackageID"
                                             " FROM SvrCardAccounts a"
                                             " WHERE a.CardID=? AND a.AccountCate=3 ORDER BY a.ID"),
                          {cardId});
    D::appendRecordSet(parent, q);
}

void CardHistoryData::appendDetails(const QSqlDatabase &db, QDomElement parent, qint64 accountId)
{
    // Money and points are read by the card's own negative id; every other
    // account by its ledger row. Time items count uses, the rest money.
    qint64 cardId = 0, account = accountId;
    int cate = 0;
    if (accountId < 0) {
        cardId = -accountId / 10;
        cate = int(-accountId % 10);
        account = 0;
    }
    // The single bookings of the money account and of the points
    // (consumption, deposit, withdrawal; points added or taken) are kept by
    // their own verbs in tables of their own; the list shows them beside
    // the ledger's, with the same signs, in the order they were booked.
    const QStringList tables = db.tables();
    // Every booking names the shop that made it: the same bill code of two
    // shops are two bookings.
    const QString shopName = ShopSession::nameSql(QStringLiteral("ShopUser"));
    // Whether the asking shop made the booking, by the web account its
    // session logged in with: the name it is shown by may be any, and may be
    // another shop's too, so a shop finds its own bookings by this alone.
    const QString caller = MemberServiceData::requestShop();
    QString singles;
    if (cate == CardLedger::Money && tables.contains(QStringLiteral("SvrCardAccountDetails")))
        singles = QStringLiteral(
            " UNION ALL SELECT ID, iif(Money<0, ?, ?) || iif(Cancelled<>0, ?, ''), ifnull(CreateTime, ''), %1,"
            " max(-Money, 0.0), max(Money, 0.0), ifnull(BillCode, ''), iif(Money<0, 1, 2), -Money, -SubFund, -Times,"
            " ifnull(CreateTime, ''), Cancelled, 2, iif(ShopUser=?, 1, 0), ifnull(BookingKey, '') FROM SvrCardAccountDetails WHERE CardID=?")
                      .arg(shopName);
    else if (cate == CardLedger::Points && tables.contains(QStringLiteral("SvrCentDetails")))
        singles = QStringLiteral(
            " UNION ALL SELECT ID, iif(Amount>0, ?, ?) || iif(Cancelled<>0, ?, ''), '', %1, max(Amount, 0.0),"
            " max(-Amount, 0.0), ifnull(BillCode, ''), iif(Amount>0, 1, 2), Amount, 0.0, 0.0, '', Cancelled, 2,"
            " iif(ShopUser=?, 1, 0), ifnull(BookingKey, '') FROM SvrCentDetails WHERE CardID=?")
                      .arg(shopName);
    QVariantList values{QStringLiteral("存入"), QStringLiteral("消费"), QStringLiteral("取出"), QStringLiteral("扣服务费"),
                        QStringLiteral("调整"), QStringLiteral("(已取消)"), caller};
    // The ledger's rows of the card's own money or points, or of the one
    // account: each a look-up of the account's index.
    QString ledgerRows;
    if (cardId != 0) {
        ledgerRows = QStringLiteral("AccountID=0 AND CardID=? AND AccountCate=?");
        values << cardId << cate;
    } else {
        ledgerRows = QStringLiteral("AccountID=?");
        values << account;
    }
    if (!singles.isEmpty())
        values << QStringLiteral("存入") << QStringLiteral("消费") << QStringLiteral("(已取消)") << caller << cardId;
    // A booking a settlement run made carries its run's key
    // (vhrBookingKey): the run finds its own bookings by it alone, those
    // of a batch and those booked one at a time alike.
    QSqlQuery q = D::exec(
        db,
        QStringLiteral("SELECT ID AS intID, CASE Kind WHEN 1 THEN ? WHEN 2 THEN ? WHEN 3 THEN ? WHEN 5 THEN ? ELSE ? END"
                       " || iif(Cancelled<>0, ?, '') AS vhrDataType, CreateTime AS dtmOPDateTime, %1 AS vhrShopName,"
                       " max(iif(AccountCate=3, Times, Money), 0.0) AS decInMoney,"
                       " max(-iif(AccountCate=3, Times, Money), 0.0) AS decOutMoney, ifnull(BillCode, '') AS vhrBillCode,"
                       " Kind AS intKind, Money AS decMoney, Fund AS decFundMoney, Times AS decTime,"
                       " CreateTime AS dtmCreateTime, Cancelled AS intCancelled, 1 AS intSource,"
                       " iif(ShopUser=?, 1, 0) AS intOwnShop, ifnull(BookingKey, '') AS vhrBookingKey FROM SvrAccountDetails"
                       " WHERE %2")
                .arg(shopName, ledgerRows)
            + singles + QStringLiteral(" ORDER BY dtmCreateTime, intSource, intID"),
        values);
    D::appendRecordSet(parent, q);
}

} // namespace quellix
