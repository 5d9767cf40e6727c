// shop_downloadincrsyncdata: the card data the shop mirrors, out of the
// member tables and the card ledger: everything (full), everything again as
// changes (incremental: the stand-in keeps no change log), the tables of a
// table set, or the accounts named in an account set. The stamp a reply
// carries is that of the last change it holds, so the heartbeat's stamp
// tells the shop when there is more. Every table holds the rows of the
// caller's chain only, whatever the shop asks for.
#include "CardLedger.h"
#include "ChainScope.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "MirrorAccountIds.h"
#include "MirrorChangeStamp.h"
#include "ServerStore.h"
#include "StandInServer.h"

#include <QSet>

namespace quellix {
namespace {
namespace file_shop_downloadincrsyncdata {

using D = MemberServiceData;
using Ids = MirrorAccountIds;

struct SyncTable
{
    int number;
    const char *name;
    const char *sql;
};

const QString kMoneyBase = QString::number(Ids::MoneyBase);
const QString kPointsBase = QString::number(Ids::PointsBase);
const QString kCreditBase = QString::number(Ids::CreditBase);

// The account rows of the mirror: a card's money account (type 4 on a
// package card, else 1), its points (3), a member's credit account (5) and
// every ledger account row (10 + its category).
QString accountRowsSql(const QString &chainCards, const QString &chainMembers)
{
    return QStringLiteral(
               "SELECT %1+c.ID AS intID, c.ID AS intCardID, iif(ifnull(t.SaleType,1)=3, 4, 1) AS intType,"
               " c.AccountSurplus AS decMoneySurplus, c.FundSurplus AS decFundSurplus, c.TimeSurplus AS intTimeSurplus,"
               " 0 AS decTimeSurplus FROM SvrCards c LEFT JOIN SvrCardTypes t ON t.ID=c.CardTypeID WHERE c.ID %4"
               " UNION ALL SELECT %2+c.ID, c.ID, 3, c.Cent, 0, 0, 0 FROM SvrCards c WHERE c.ID %4"
               " UNION ALL SELECT %3+a.MemberID, 0, 5, a.AccountSurplus, 0, 0, 0 FROM SvrCreditAccounts a"
               " WHERE a.MemberID %5"
               " UNION ALL SELECT a.ID, a.CardID, 10+a.AccountCate, a.MoneySurplus, a.FundSurplus, 0, a.TimeSurplus"
               " FROM SvrCardAccounts a WHERE a.CardID %4")
        .arg(kMoneyBase, kPointsBase, kCreditBase, chainCards, chainMembers);
}

QList<SyncTable> syncTables()
{
    // The caller's chain: its shops are the request's (ChainScope::enter).
    const QString shops = ChainScope::callerShopsSql();
    static const QString chainCards = QStringLiteral(" IN (SELECT ID FROM SvrCards WHERE ShopID%1)").arg(shops);
    static const QString chainMembers = QStringLiteral(" IN (SELECT ID FROM SvrMembers WHERE ShopID%1)").arg(shops);
    static const QByteArray accounts = accountRowsSql(chainCards, chainMembers).toUtf8();
    static const QByteArray types =
        QStringLiteral("SELECT ID AS intID, Code AS vhrCode, Name AS vhrName, SaleType AS intSaleType,"
                       " TimeMoney AS decTimeMoney, TimeRate AS decTimeRate, Discount AS decDiscount, JFRate AS decJFRate,"
                       " IsStop AS intIsStop, BaseValue AS decBaseValue, IsGlobal AS intIsGlobal, LifeDays AS intLifeDays,"
                       " AccountMinimumMoney AS decAccountMinimumMoney FROM SvrCardTypes WHERE ShopID%1")
            .arg(shops)
            .toUtf8();
    static const QByteArray members =
        QStringLiteral("SELECT m.ID AS intID, m.Code AS vhrCode, m.Name AS vhrName, m.PYCode AS vhrShortCode,"
                       " m.Sex AS vhrSex, m.Birthday AS vhrBirthDay, m.IsCNBirth AS intIsCNBirth,"
                       " m.MobilePhone AS vhrMobilePhone, m.Tel AS vhrTel, m.PostCode AS vhrPostCode,"
                       " m.Address AS vhrAddress, m.SketchImage AS vhrSketchImage, m.MainImage AS vhrMainImage,"
                       " iif(a.MemberID IS NULL, NULL, %1+m.ID) AS intMemberCreditAccountID,"
                       " a.CreditLimitMoney AS decCreditLimitMoney, 0 AS intIsDel, m.CreateTime AS dtmCreateTime"
                       " FROM SvrMembers m LEFT JOIN SvrCreditAccounts a ON a.MemberID=m.ID WHERE m.ShopID%2")
            .arg(kCreditBase, shops)
            .toUtf8();
    static const QByteArray cards =
        QStringLiteral("SELECT c.ID AS intID, c.CardNO AS vhrCardNo, c.MemberID AS intMemberID,"
                       " c.CardTypeID AS intCardTypeID, t.SaleType AS intSaleType, c.State AS intStatus,"
                       " c.Password AS vhrPassword, c.SafeKey AS vhrSafeKey, t.Discount AS decDiscount, 0 AS decCredit,"
                       " t.TimeMoney AS decTimeMoney, t.TimeRate AS decTimeRate,"
                       " c.LiftTerminateTime AS dtmLiftTerminateTime, %1+c.ID AS intCentAccountID,"
                       " c.ParentCardID AS intParentCardID, c.CreateTime AS dtmCreateTime"
                       " FROM SvrCards c LEFT JOIN SvrCardTypes t ON t.ID=c.CardTypeID WHERE c.ShopID%2")
            .arg(kPointsBase, shops)
            .toUtf8();
    static const QByteArray packages =
        QStringLiteral("SELECT ID AS intID, CardID AS intCardID, PackageItemID AS intPackageItemID, Status AS intStatus,"
                       " BillCode AS vhrBillCode, CreateTime AS dtmCreateTime, LifeLimitDate AS dtmLifeLimitDate"
                       " FROM SvrCardPackages WHERE CardID%1")
            .arg(chainCards)
            .toUtf8();
    static const QByteArray extraCates =
        QStringLiteral("SELECT ID AS intID, Code AS vhrCode, Name AS vhrName FROM SvrExtraAccountCates"
                       " WHERE ifnull(ShopID, 0)=0 OR ShopID%1")
            .arg(shops)
            .toUtf8();
    static const QByteArray accountSet =
        QStringLiteral("SELECT ID AS intID, CardID AS intCardID, ID AS intAccountID, AccountCate AS intAccountCate,"
                       " ItemID AS intItemID, PackageID AS intPackageID FROM SvrCardAccounts WHERE CardID%1")
            .arg(chainCards)
            .toUtf8();
    return {
        {10, "Member_CardType", types.constData()},
        // The extra account categories of the chain's shops and the ones the
        // server's operator keeps for every chain (shop 0).
        {69, "Card_ExtraAccountCate", extraCates.constData()},
        {9, "Member_Info", members.constData()},
        {12, "Member_CardInfo", cards.constData()},
        {67, "Card_Package", packages.constData()},
        {15, "Member_Account", accounts.constData()},
        {41, "Card_AccountSet", accountSet.constData()},
    };
}

QString downloadIncrSyncData(const SoapCall &call, const QString &args)
{
    const bool all = CardLedger::param(args, "DownloadAllData").trimmed() == QLatin1String("1");
    const QString tableSet = CardLedger::param(args, "TableSet").trimmed();
    const QString accountSet = CardLedger::param(args, "AccountSet").trimmed();
    QSet<int> wanted;
    for (const QString &n : tableSet.split(QLatin1Char(','), Qt::SkipEmptyParts))
        wanted.insert(n.trimmed().toInt());
    QList<qint64> accountIds;
    for (const QString &n : accountSet.split(QLatin1Char(','), Qt::SkipEmptyParts))
        accountIds << n.trimmed().toLongLong();

    return CardLedger::run(call, [&](const QSqlDatabase &db) {
        // The categories' shop, before any shop defined a category.
        D::ensureColumn(db, "SvrExtraAccountCates", "ShopID INTEGER DEFAULT 0");
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("Result"));
        doc.appendChild(root);
        root.setAttribute(QStringLiteral("Succeed"), QStringLiteral("True"));
        root.setAttribute(QStringLiteral("Cause"), QString());
        root.setAttribute(QStringLiteral("AllData"), all && accountIds.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        root.setAttribute(QStringLiteral("SpecifyTables"), wanted.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        // An account refresh carries no stamp: it says nothing of the mirror's age.
        if (accountIds.isEmpty()) {
            const QString stamp = call.server->store().value(QStringLiteral("MirrorSyncTimeStamp"));
            root.setAttribute(QStringLiteral("IncrSyncTimeStamp"), stamp.isEmpty() ? MirrorChangeStamp::handOut(db) : stamp);
        }
        QDomElement sync = doc.createElement(QStringLiteral("SyncData"));
        root.appendChild(sync);
        // A change list since the shop's stamp names the rows deleted since.
        if (!all && accountIds.isEmpty() && wanted.isEmpty()) {
            QDomElement deletes = doc.createElement(QStringLiteral("DeleteRecords"));
            sync.appendChild(deletes);
            MirrorChangeStamp::appendDeletes(db, deletes, CardLedger::param(args, "IncrSyncTimeStamp").trimmed(),
                                            ChainScope::callerShopsSql());
        }
        QDomElement update = doc.createElement(QStringLiteral("UpdateTables"));
        sync.appendChild(update);
        for (const SyncTable &t : syncTables()) {
            QString sql = QString::fromUtf8(t.sql);
            QVariantList values;
            if (!accountIds.isEmpty()) {
                if (t.number != 15)
                    continue;
                QStringList marks;
                for (qint64 id : accountIds) {
                    marks << QStringLiteral("?");
                    values << id;
                }
                sql = QStringLiteral("SELECT * FROM (%1) WHERE intID IN (%2)").arg(sql, marks.join(QLatin1Char(',')));
            } else if (!wanted.isEmpty() && !wanted.contains(t.number)) {
                continue;
            }
            QSqlQuery q = D::exec(db, sql, values);
            QDomElement table = doc.createElement(QLatin1String(t.name));
            update.appendChild(table);
            D::appendRecordSet(table, q);
        }
        return doc.toString(-1);
    });
}

const CommonVerbRegistry::Registration registration("shop_downloadincrsyncdata", downloadIncrSyncData);

} // namespace file_shop_downloadincrsyncdata
} // namespace
} // namespace quellix
