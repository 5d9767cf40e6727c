// The shops' item prices: every uploaded "item_priceset" row is kept per shop
// under its key (server item, category, type, card type), and the generic
// verbs give a shop its own prices or its head shop's, or delete its own.
// A head shop's price reaches a branch under the branch's own item of the
// same public code; items without one keep the head shop's id.
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ShopDataHooks.h"
#include "ShopItemTables.h"
#include "ShopSession.h"
#include "StandInServer.h"

#include "core/tools/Tvx_StrTools.h"

#include <QDomDocument>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_ShopItemPrices {

void ensurePriceTable(const QSqlDatabase &db)
{
    MemberServiceData::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ShopItemPrices (intID INTEGER, vhrShop TEXT, "
                                               "intItemID INTEGER, intPriceCate INTEGER, intPriceType INTEGER, "
                                               "intCardTypeID INTEGER, decPrice REAL, "
                                               "PRIMARY KEY (vhrShop, intItemID, intPriceCate, intPriceType, intCardTypeID))"));
}

void takePrice(const SoapCall &call, const QString &shop, int action, const QDomDocument &record, qint64 id)
{
    if (shop.isEmpty())
        return;
    call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ensurePriceTable(db);
        if (action == 2) {
            // A deleted row names the id this server gave it.
            const qint64 sgid = record.documentElement().attribute(QStringLiteral("SGID")).toLongLong();
            if (sgid > 0)
                MemberServiceData::exec(db, QStringLiteral("DELETE FROM ShopItemPrices WHERE vhrShop=? AND intID=?"),
                                        {shop, sgid});
            return;
        }
        const QHash<QString, QString> row = ShopDataHooks::firstRecord(record);
        if (id <= 0 || row.value(QStringLiteral("intItemID")).toInt() <= 0)
            return;
        MemberServiceData::exec(db,
                                QStringLiteral("INSERT OR REPLACE INTO ShopItemPrices (intID, vhrShop, intItemID, intPriceCate, "
                                               "intPriceType, intCardTypeID, decPrice) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                {id, shop, row.value(QStringLiteral("intItemID")).toInt(),
                                 row.value(QStringLiteral("intPriceCate")).toInt(),
                                 row.value(QStringLiteral("intPriceType")).toInt(),
                                 row.value(QStringLiteral("intCardTypeID")).toInt(),
                                 row.value(QStringLiteral("decPrice")).toDouble()});
    });
}

QString downloadPrices(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    QString owner = shop;
    if (Tvx_StrTools::GetParamValue(args, QStringLiteral("FromHeadShop")) == QStringLiteral("1")) {
        owner = ShopDataHooks::headShopOf(call, shop);
        if (owner.isEmpty())
            return ShopSession::resultDocument(false, QStringLiteral("本店没有总店"));
    }
    const int cate = Tvx_StrTools::GetParamValue(args, QStringLiteral("PriceCate")).toInt();
    return call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ensurePriceTable(db);
        ShopItemTables::ensure(db);
        // A head shop's item that this shop keeps under the same public code
        // is named by this shop's id; any other keeps the head shop's.
        QSqlQuery q = MemberServiceData::exec(db,
                                              QStringLiteral("SELECT p.intID, ifnull((SELECT b.intID FROM ShopItems h JOIN "
                                                             "ShopItems b ON b.vhrShop=? AND b.vhrGlobalCode=h.vhrGlobalCode "
                                                             "WHERE h.vhrShop=p.vhrShop AND h.intID=p.intItemID AND "
                                                             "ifnull(h.vhrGlobalCode, '')<>'' ORDER BY b.intID LIMIT 1), "
                                                             "p.intItemID) AS intItemID, p.intPriceCate, p.intPriceType, "
                                                             "p.intCardTypeID, p.decPrice FROM ShopItemPrices p WHERE "
                                                             "p.vhrShop=? AND (?=0 OR p.intPriceCate=?) ORDER BY p.intID"),
                                              {shop, owner, cate, cate});
        QDomDocument doc;
        doc.setContent(ShopSession::resultDocument(true, QString()));
        QDomElement set = doc.createElement(QStringLiteral("PriceSet"));
        doc.documentElement().appendChild(set);
        MemberServiceData::appendRecordSet(set, q);
        return doc.toString(-1);
    });
}

QString deletePrices(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    const int cate = Tvx_StrTools::GetParamValue(args, QStringLiteral("PriceCate")).toInt();
    call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ensurePriceTable(db);
        MemberServiceData::exec(db, QStringLiteral("DELETE FROM ShopItemPrices WHERE vhrShop=? AND (?=0 OR intPriceCate=?)"),
                                {shop, cate, cate});
    });
    return ShopSession::resultDocument(true, QString());
}

const ShopDataHooks::SinkRegistration priceSink("item_priceset", takePrice);
const CommonVerbRegistry::Registration downloadVerb("shop_downloaditempricedata", downloadPrices);
const CommonVerbRegistry::Registration deleteVerb("shop_deleteallitempricedata", deletePrices);

} // namespace file_ShopItemPrices
} // namespace
} // namespace quellix
