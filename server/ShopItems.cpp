// The shops' item categories, items and package contents: every uploaded
// "item_category", "productitem" and "item_packageinneritems" row is kept per
// shop under the id the server gave it, which stays the row's id when it is
// sent again (by uGUID, or by package and inner item). The generic verbs give
// a shop its own copy or its head shop's (all or only the public items), the
// comparison copy, the key set the shop rebuilds its key map from, delete the
// shop's unreferenced or named items, and read and change the counted items
// of the chain's package cards.
#include "ChainScope.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ShopDataHooks.h"
#include "ShopRowFields.h"
#include "ShopEmployeeTables.h"
#include "ShopItemTables.h"
#include "ShopKeptRows.h"
#include "ShopSession.h"
#include "StandInServer.h"

#include "core/tools/Tvx_StrTools.h"

#include <QDomDocument>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_ShopItems {

using D = MemberServiceData;
using Row = ShopRowFields::Row;
using ShopRowFields::flagOf;
using ShopRowFields::guidOf;
using ShopRowFields::numberOf;
using ShopRowFields::textOf;

// Creates the item tables if need be and then runs the work on the same connection, so the work
// can query them even in a new database. The work's result is passed back as it is.
qint64 withItemTables(const SoapCall &call, const std::function<qint64(const QSqlDatabase &db)> &work)
{
    return call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ShopItemTables::ensure(db);
        return work(db);
    });
}

// Gives the id under which this shop's category with the uploaded row's uGUID is already kept, or
// 0 when there is none. takeCategory replaces by shop and id, so a category sent again under its
// known id overwrites its row instead of adding a second one.
qint64 knownCategory(const SoapCall &call, const QString &shop, const QDomDocument &record)
{
    return ShopKeptRows::knownByGuid(call, &ShopItemTables::ensure, "ShopItemCategories", shop, record);
}

// Does for ShopItems what knownCategory does for the categories: the uGUID finds the id, and 0
// means the item is new to this shop.
qint64 knownItem(const SoapCall &call, const QString &shop, const QDomDocument &record)
{
    return ShopKeptRows::knownByGuid(call, &ShopItemTables::ensure, "ShopItems", shop, record);
}

// Package contents have no uGUID column, so a row is recognised by its package and the item inside
// it. When package 20 holds item 7 under id 300, another upload of the pair 20 and 7 gives 300,
// even if the amount or price in it has changed.
qint64 knownInner(const SoapCall &call, const QString &shop, const QDomDocument &record)
{
    const Row row = ShopDataHooks::firstRecord(record);
    return withItemTables(call, [&](const QSqlDatabase &db) -> qint64 {
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT intID FROM ShopPackageInnerItems WHERE vhrShop=? AND intParentItemID=? "
                                                 "AND intItemID=? LIMIT 1"),
                              {shop, row.value(QStringLiteral("intParentItemID")).toLongLong(),
                               row.value(QStringLiteral("intItemID")).toLongLong()});
        return q.next() ? q.value(0).toLongLong() : 0;
    });
}

// Keeps one uploaded row of a table of this file.
void keepRow(const SoapCall &call, const QString &shop, int action, const QDomDocument &record, qint64 id, const char *table,
             bool byServerId, const ShopKeptRows::StoreRow &store)
{
    // byServerId picks the column a delete goes by: intID for the package contents, uGUID for the
    // categories and items.
    ShopKeptRows::keepRow(call, &ShopItemTables::ensure, shop, action, record, id, table, byServerId, store);
}

// Writes the whole category row anew under the primary key of shop and id. No column keeps its
// former value, so an upload has to carry the complete row and not just the changed fields.
void takeCategory(const SoapCall &call, const QString &shop, int action, const QDomDocument &record, qint64 id)
{
    keepRow(call, shop, action, record, id, "ShopItemCategories", false, [&](const QSqlDatabase &db, const Row &row) {
        // The sort number is looked up as intShowNO first and as intShowNo only if that spelling
        // is absent, so rows with either spelling keep their order. The values have to stay in the
        // order of the column list, as they are bound by position.
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ShopItemCategories (vhrShop, intID, uGUID, vhrCode, vhrName, "
                                   "vhrShortCode, intShowNo, intParentID, bitIsStoped, vhrGlobalCode) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {shop, id, guidOf(row), textOf(row, "vhrCode"), textOf(row, "vhrName"), textOf(row, "vhrShortCode"),
                 row.value(QStringLiteral("intShowNO"), row.value(QStringLiteral("intShowNo"))).toInt(),
                 row.value(QStringLiteral("intParentID")).toInt(), flagOf(row, "bitIsStoped"), textOf(row, "vhrGlobalCode")});
    });
}

// Writes the whole item row anew, as takeCategory does for a category. The upload's
// _intProItemType goes into vhrCateGUID, and the category's id is found only when the items are
// read, by joining on that GUID. An item may therefore arrive before its category and still show
// the right one later.
void takeItem(const SoapCall &call, const QString &shop, int action, const QDomDocument &record, qint64 id)
{
    keepRow(call, shop, action, record, id, "ShopItems", false, [&](const QSqlDatabase &db, const Row &row) {
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ShopItems (vhrShop, intID, uGUID, vhrCateGUID, vhrCode, vhrName, "
                                   "vhrShortCode, vhrSpec, vhrModel, vhrUnit, vhrUnitUp, decOutPrice, vhrRemark, intDataType, "
                                   "bitIsStop, decCost, decUnitChangeRate, vhrGlobalCode, vhrBarCode, intPackageLifeLimitDays, "
                                   "dtmPackageLifeLimitDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {shop, id, guidOf(row), textOf(row, "_intProItemType"), textOf(row, "vhrCode"), textOf(row, "vhrName"),
                 textOf(row, "vhrShortCode"), textOf(row, "vhrSpec"), textOf(row, "vhrModel"), textOf(row, "vhrUnit"),
                 textOf(row, "vhrUnitUp"), numberOf(row, "decOutPrice"), textOf(row, "vhrRemark"),
                 row.value(QStringLiteral("intDataType")).toInt(), flagOf(row, "bitIsStop"), numberOf(row, "decCost"),
                 numberOf(row, "decUnitChangeRate"), textOf(row, "vhrGlobalCode"), textOf(row, "vhrBarCode"),
                 numberOf(row, "intPackageLifeLimitDays"), textOf(row, "dtmPackageLifeLimitDate")});
    });
}

// Stores the package and item ids as they come. They have to be intID values of this shop's
// ShopItems rows, because itemsReply joins on them and dropOrphanInner deletes the rows whose
// package it can't find there.
void takeInner(const SoapCall &call, const QString &shop, int action, const QDomDocument &record, qint64 id)
{
    keepRow(call, shop, action, record, id, "ShopPackageInnerItems", true, [&](const QSqlDatabase &db, const Row &row) {
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ShopPackageInnerItems (vhrShop, intID, intParentItemID, intItemID, "
                                   "intType, decAmount, decMoney, intLifeLimitDays, dtmLifeLimitDate, decFundRate, "
                                   "intCanExchangeMoney) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {shop, id, row.value(QStringLiteral("intParentItemID")).toLongLong(),
                 row.value(QStringLiteral("intItemID")).toLongLong(), row.value(QStringLiteral("intType")).toInt(),
                 numberOf(row, "decAmount"), numberOf(row, "decMoney"), numberOf(row, "intLifeLimitDays"),
                 textOf(row, "dtmLifeLimitDate"), numberOf(row, "decFundRate"),
                 row.value(QStringLiteral("intCanExchangeMoney")).toInt()});
    });
}

// Adds an element of the given name under the document's root and fills it from the query, which
// must already have been run. The element is added even when the query has no rows.
void appendSet(QDomDocument &doc, const QString &name, QSqlQuery &q)
{
    QDomElement set = doc.createElement(name);
    doc.documentElement().appendChild(set);
    D::appendRecordSet(set, q);
}

// Named record sets under a result document, one query each.
struct SetQuery
{
    QString name;
    QString sql;
    QVariantList values;
};

// Runs the queries in list order within one withDatabase call and puts each result under the root
// of a success document. The values of a set are bound by position, so they must follow the order
// of the question marks in its SQL.
QString setsReply(const SoapCall &call, const QList<SetQuery> &sets)
{
    return call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ShopItemTables::ensure(db);
        QDomDocument doc;
        // The success reply is parsed back into a document so that the sets can be added as
        // children of its root.
        doc.setContent(ShopSession::resultDocument(true, QString()));
        for (const SetQuery &set : sets) {
            QSqlQuery q = D::exec(db, set.sql, set.values);
            appendSet(doc, set.name, q);
        }
        // An indent of -1 writes the XML without added line breaks or spaces.
        return doc.toString(-1);
    });
}

// The three sets of a shop's copy; commonOnly keeps the public items and
// the packages among them.
QString itemsReply(const SoapCall &call, const QString &owner, bool commonOnly)
{
    // The flag is bound as a number into "?=0 OR ...": 0 makes the condition true for every row,
    // while 1 leaves only rows with a non-empty vhrGlobalCode. For package contents the package's
    // code is tested, not the inner item's. The categories are sent in full either way. An item
    // whose category isn't kept gets intProItemType 0, and contents with an intType other than 1
    // get no vhrItemGC, as their intItemID is not looked up among the items.
    return setsReply(call, {
        {QStringLiteral("ItemCategorySet"),
         QStringLiteral("SELECT intID, vhrCode, vhrName, vhrShortCode, intShowNo, intParentID, "
                        "bitIsStoped, vhrGlobalCode, uGUID, intID AS intID2, vhrGlobalCode AS "
                        "vhrGlobalCode_2 FROM ShopItemCategories WHERE vhrShop=? ORDER BY intID"),
         {owner}},
        {QStringLiteral("ItemSet"),
         QStringLiteral("SELECT a.intID, a.vhrCode, a.vhrName, a.vhrShortCode, a.vhrSpec, a.vhrModel, "
                        "ifnull(c.intID, 0) AS intProItemType, a.vhrUnit, a.vhrUnitUp, "
                        "a.decOutPrice, a.vhrRemark, a.intDataType, a.bitIsStop, a.decCost, "
                        "a.decUnitChangeRate, a.uGUID, a.vhrGlobalCode, a.vhrGlobalCode AS "
                        "vhrGlobalCode_2, a.vhrBarCode, a.intPackageLifeLimitDays, "
                        "a.dtmPackageLifeLimitDate FROM ShopItems a LEFT JOIN ShopItemCategories c "
                        "ON c.vhrShop=a.vhrShop AND c.uGUID=a.vhrCateGUID WHERE a.vhrShop=? AND "
                        "(?=0 OR ifnull(a.vhrGlobalCode, '')<>'') ORDER BY a.intID"),
         {owner, commonOnly ? 1 : 0}},
        {QStringLiteral("PackageInnerItems"),
         QStringLiteral("SELECT a.intID, a.intParentItemID, a.intItemID, a.intType, a.decAmount, "
                        "a.decMoney, a.intLifeLimitDays, a.dtmLifeLimitDate, p.vhrGlobalCode AS "
                        "vhrParentItemGC, i.vhrGlobalCode AS vhrItemGC, a.decFundRate, "
                        "a.intCanExchangeMoney FROM ShopPackageInnerItems a "
                        "JOIN ShopItems p ON p.vhrShop=a.vhrShop AND p.intID=a.intParentItemID "
                        "LEFT JOIN ShopItems i ON i.vhrShop=a.vhrShop AND i.intID=a.intItemID "
                        "AND a.intType=1 WHERE a.vhrShop=? AND "
                        "(?=0 OR ifnull(p.vhrGlobalCode, '')<>'') ORDER BY a.intID"),
         {owner, commonOnly ? 1 : 0}}});
}

QString downloadShopItems(const SoapCall &call, const QString &)
{
    return itemsReply(call, ShopDataHooks::shopOf(call), false);
}

// Sends the copy kept for the caller's head shop, read under the head shop's own name, so the ids
// in the reply are the head shop's and not the caller's.
QString downloadHeadShopItems(const SoapCall &call, const QString &args)
{
    const QString head = ShopDataHooks::headShopOf(call, ShopDataHooks::shopOf(call));
    // Without a head shop the reply is a failure rather than an empty copy, which could be taken
    // for a head shop that has no items.
    if (head.isEmpty())
        return ShopSession::resultDocument(false, QStringLiteral("本店没有总店"));
    // Only the exact value "1" limits the reply to public items; with any other value the whole
    // copy is sent.
    return itemsReply(call, head, Tvx_StrTools::GetParamValue(args, QStringLiteral("CommonOnly")) == QStringLiteral("1"));
}

// The comparison copy: the categories as "ItemCateSet", the items as "ItemSet".
QString downloadShopItemData(const SoapCall &call, const QString &)
{
    // Sends fewer item columns than itemsReply and no package contents. The category id is again
    // found through the GUID, with 0 for an item whose category is not kept.
    const QString shop = ShopDataHooks::shopOf(call);
    return setsReply(call, {
        {QStringLiteral("ItemCateSet"),
         QStringLiteral("SELECT intID, vhrCode, vhrName, vhrShortCode, intShowNo, intParentID, "
                        "bitIsStoped, vhrGlobalCode, uGUID FROM ShopItemCategories WHERE vhrShop=? "
                        "ORDER BY intID"),
         {shop}},
        {QStringLiteral("ItemSet"),
         QStringLiteral("SELECT a.intID, a.vhrCode, a.vhrName, a.bitIsStop, a.intDataType, "
                        "a.vhrGlobalCode, a.uGUID, ifnull(c.intID, 0) AS intProItemType "
                        "FROM ShopItems a LEFT JOIN ShopItemCategories c ON c.vhrShop=a.vhrShop "
                        "AND c.uGUID=a.vhrCateGUID WHERE a.vhrShop=? ORDER BY a.intID"),
         {shop}}});
}

// Drops the inner rows whose package or counted item is gone.
void dropOrphanInner(const QSqlDatabase &db, const QString &shop)
{
    // Must run after the items are deleted, since it compares with what is left in ShopItems. The
    // inner item is checked only for intType 1; rows of another type stay as long as their package
    // does.
    D::exec(db, QStringLiteral("DELETE FROM ShopPackageInnerItems WHERE vhrShop=? AND (intParentItemID NOT IN (SELECT intID "
                               "FROM ShopItems WHERE vhrShop=?) OR (intType=1 AND intItemID NOT IN (SELECT intID FROM "
                               "ShopItems WHERE vhrShop=?)))"),
            {shop, shop, shop});
}

// Lets a verb leave out tables that ShopItemTables::ensure does not create, such as the card and
// price tables. SQLite refuses a whole statement that names a missing table, so the check has to
// come before the SQL is put together.
bool tableExists(const QSqlDatabase &db, const char *name)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"),
                          {QString::fromLatin1(name)});
    return q.next();
}

// An item is referenced while the shop keeps a price of it or a package
// card still counts it; a category while an item of the shop is in it.
QString deleteAllNonRefItems(const SoapCall &call, const QString &)
{
    const QString shop = ShopDataHooks::shopOf(call);
    call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ShopItemTables::ensure(db);
        // Starting with "SELECT 0" keeps the UNION valid when neither optional table exists; ids
        // given by the server are above 0, so it protects no item. With both tables the list reads
        // SELECT 0 UNION the priced items UNION the items on cards.
        QStringList refs{QStringLiteral("SELECT 0")};
        // The first value belongs to the outer vhrShop=?, and the shop is added again only if the
        // price query brings its own question mark. A further query with parameters has to add its
        // values in the same order as its text.
        QVariantList values{shop};
        if (tableExists(db, "ShopItemPrices")) {
            refs << QStringLiteral("SELECT intItemID FROM ShopItemPrices WHERE vhrShop=?");
            values << shop;
        }
        // The card accounts are not narrowed to the shop, so an item stays while an account of
        // category 3 on any card has its id.
        if (tableExists(db, "SvrCardAccounts"))
            refs << QStringLiteral("SELECT ItemID FROM SvrCardAccounts WHERE AccountCate=3");
        D::exec(db, QStringLiteral("DELETE FROM ShopItems WHERE vhrShop=? AND intID NOT IN (") + refs.join(QStringLiteral(" UNION "))
                        + QStringLiteral(")"),
                values);
        // The order matters: contents and categories are judged by the items that remain, so both
        // steps have to follow the item delete.
        dropOrphanInner(db, shop);
        // An item without a category counts as '' here. A NULL in the list would make NOT IN true
        // for no row, and then no category would be deleted.
        D::exec(db, QStringLiteral("DELETE FROM ShopItemCategories WHERE vhrShop=? AND uGUID NOT IN (SELECT ifnull(vhrCateGUID, "
                                   "'') FROM ShopItems WHERE vhrShop=?)"),
                {shop, shop});
    });
    return ShopSession::resultDocument(true, QString());
}

// Deletes the named items whether or not a price or card refers to them, unlike
// deleteAllNonRefItems, and leaves the categories alone. The shop is part of the condition, so an
// id that belongs to another shop deletes nothing.
QString deleteSpecifyItemSet(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    const QStringList ids = Tvx_StrTools::GetParamValue(args, QStringLiteral("ItemIDSet")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ShopItemTables::ensure(db);
        for (const QString &text : ids) {
            // Entries that are not whole numbers are skipped and the rest still count: "12, x,15"
            // deletes items 12 and 15. The reply is a success in either case.
            bool ok = false;
            const qint64 id = text.trimmed().toLongLong(&ok);
            if (ok)
                D::exec(db, QStringLiteral("DELETE FROM ShopItems WHERE vhrShop=? AND intID=?"), {shop, id});
        }
        dropOrphanInner(db, shop);
    });
    return ShopSession::resultDocument(true, QString());
}

// The pairs the shop rebuilds its key map from: items (46), item
// categories (47), employees (63) and jobs (64).
QString clientSvrDataCorrSet(const SoapCall &call, const QString &)
{
    const QString shop = ShopDataHooks::shopOf(call);
    const ServerStore &store = call.server->store();
    // The tables are created before the snapshot because the snapshot is only for reading.
    store.ensureOnce("ShopItemTables", ShopItemTables::ensure);
    store.ensureOnce("ShopEmployeeTables", ShopEmployeeTables::ensure);
    return store.withSnapshot([&](const QSqlDatabase &db) {
        QDomDocument doc;
        doc.setContent(ShopSession::resultDocument(true, QString()));
        QDomElement corr = doc.createElement(QStringLiteral("CorrSet"));
        doc.documentElement().appendChild(corr);
        for (const auto &[tableId, table] : {std::pair{46, "ShopItems"}, std::pair{47, "ShopItemCategories"},
                                             std::pair{63, "ShopEmployees"}, std::pair{64, "ShopJobs"}}) {
            // Each table gets its element with the TableID even if the shop has no rows in it, so
            // the shop can tell an empty set from one that was not sent.
            QDomElement part = doc.createElement(QStringLiteral("Table"));
            part.setAttribute(QStringLiteral("TableID"), tableId);
            corr.appendChild(part);
            // A table name can't be bound as a parameter, so it is put into the text; it comes
            // only from the fixed list above. The shop is bound as usual.
            QSqlQuery q = D::exec(db, QStringLiteral("SELECT intID, uGUID FROM %1 WHERE vhrShop=? ORDER BY intID")
                                          .arg(QLatin1String(table)),
                                  {shop});
            D::appendRecordSet(part, q);
        }
        return doc.toString(-1);
    });
}

// The shop's count and check word of its key map, written once its pairs
// are; the server answers them back at its next start-up check.
QString recordKeyCheck(const SoapCall &call, const QString &args)
{
    bool countOk = false, wordOk = false;
    const int count = Tvx_StrTools::GetParamValue(args, QStringLiteral("Count")).trimmed().toInt(&countOk);
    const int word = Tvx_StrTools::GetParamValue(args, QStringLiteral("CheckWord")).trimmed().toInt(&wordOk);
    // Both values must be whole numbers. The check word may be negative but the count may not, so
    // no report can store the "-1|0" that marks the map as unconfirmed.
    if (!countOk || !wordOk || count < 0)
        return ShopSession::resultDocument(false, QStringLiteral("参数有误"));
    // Count 120 with check word -77 is stored as "120|-77", replacing the shop's former value.
    call.server->store().setValue(ShopItemTables::keyCheckKey(ShopDataHooks::shopOf(call)),
                                  QStringLiteral("%1|%2").arg(count).arg(word));
    return ShopSession::resultDocument(true, QString());
}

// The items package cards still count, named from any shop's copy.
QString cardTimeItems(const SoapCall &call, const QString &)
{
    // Only reads: a snapshot beside the writes, without the store's lock.
    const ServerStore &store = call.server->store();
    store.ensureOnce("ShopItemTables", ShopItemTables::ensure);
    return store.withSnapshot([&](const QSqlDatabase &db) {
        QDomDocument doc;
        doc.setContent(ShopSession::resultDocument(true, QString()));
        // The fallback yields no rows but still has an ItemID column, so the outer query works
        // unchanged when there are no card tables. Otherwise only cards of the shops in
        // temp.CallerShops count, and DISTINCT lists an item once however many cards hold it.
        const QString accounts = tableExists(db, "SvrCardAccounts") && tableExists(db, "SvrCards")
            ? QStringLiteral("SELECT DISTINCT ItemID FROM SvrCardAccounts WHERE AccountCate=3 AND ItemID>0"
                             " AND CardID IN (SELECT ID FROM SvrCards WHERE ShopID IN (SELECT ShopID FROM temp.CallerShops))")
            : QStringLiteral("SELECT 0 AS ItemID WHERE 0");
        // Code and name are looked up by id alone, without a shop. An id that no shop keeps any
        // more is still listed, with both fields NULL.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT a.ItemID AS intItemID, (SELECT vhrGlobalCode FROM ShopItems WHERE "
                                                 "intID=a.ItemID LIMIT 1) AS vhrGlobalCode, (SELECT vhrName FROM ShopItems "
                                                 "WHERE intID=a.ItemID LIMIT 1) AS vhrItemName FROM (")
                                      + accounts + QStringLiteral(") a ORDER BY a.ItemID"));
        D::appendRecordSet(doc.documentElement(), q);
        return doc.toString(-1);
    }, ChainScope::copyCallerShops);
}

// Moves card accounts from one item to another by "old,new" pairs: "12,40;15,41" turns item 12
// into 40 and 15 into 41. The pairs are applied one after another, so "12,15;15,41" takes the
// accounts of item 12 on to 41 as well.
QString changeInvalidItems(const SoapCall &call, const QString &args)
{
    const QStringList pairs = Tvx_StrTools::GetParamValue(args, QStringLiteral("CommitResult")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    call.server->store().withDatabase([&](const QSqlDatabase &db) {
        if (!tableExists(db, "SvrCardAccounts") || !tableExists(db, "SvrCards"))
            return;
        for (const QString &pair : pairs) {
            const QStringList ids = pair.split(QLatin1Char(','));
            bool okOld = false;
            bool okNew = false;
            // A pair without a comma gives an empty second id, which fails the conversion, so the
            // pair is skipped and the next one is tried.
            const qint64 from = ids.value(0).trimmed().toLongLong(&okOld);
            const qint64 to = ids.value(1).trimmed().toLongLong(&okNew);
            if (okOld && okNew && to > 0)
                D::exec(db, QStringLiteral("UPDATE SvrCardAccounts SET ItemID=? WHERE AccountCate=3 AND ItemID=?"
                                           " AND CardID IN (SELECT ID FROM SvrCards WHERE ShopID IN"
                                           " (SELECT ShopID FROM temp.CallerShops))"),
                        {to, from});
        }
    });
    return ShopSession::resultDocument(true, QString());
}

// "新编号" of the item editor: a chain code for a new public item that no
// item of the caller's chain holds. Each chain counts its own codes, in one
// write, so two shops asking at once never get the same code and a chain
// learns nothing of how many another made.
QString newItemGlobalCode(const SoapCall &call, const QString &)
{
    ShopSession::requireLogin(call);
    const QString shop = ShopDataHooks::shopOf(call);
    const QString head = ShopDataHooks::headShopOf(call, shop).trimmed();
    // A shop without a head shop is its own chain. A head shop and its branches thus arrive at the
    // same name and share one counter.
    const QString chain = head.isEmpty() ? shop : head;
    const QString counter = QStringLiteral("Items.") + chain + QStringLiteral(".LastGlobalCode");
    QString code;
    call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ShopItemTables::ensure(db);
        // Reading the last number, looking for a free code and storing the new number form one
        // transaction, so the number can't change between the steps.
        D::Transaction tx(db);
        QSqlQuery last = D::exec(db, QStringLiteral("SELECT vhrValue FROM ServerValues WHERE vhrKey=?"), {counter});
        // A chain without a counter starts at 0, so its first candidate is G000001.
        qint64 n = last.next() ? last.value(0).toLongLong() : 0;
        for (;;) {
            // The number is padded to six digits and simply grows longer after 999999, to
            // G1000000. If the counter is at 6 and G000007 is already taken, the loop goes on to
            // G000008 and 8 is stored.
            code = QStringLiteral("G%1").arg(++n, 6, 10, QLatin1Char('0'));
            // The branches are found through their "Shop.<shop>.HeadShop" values. "Shop." has 5
            // characters and ".HeadShop" has 9, so the name starts at position 6 and is 14 shorter
            // than the key: "Shop.A01.HeadShop" has 17 characters and gives the 3 of "A01".
            QSqlQuery used = D::exec(db, QStringLiteral("SELECT 1 FROM ShopItems WHERE vhrGlobalCode=? AND (vhrShop=? COLLATE NOCASE"
                                                        " OR vhrShop IN (SELECT substr(vhrKey, 6, length(vhrKey) - 14) FROM ServerValues"
                                                        " WHERE vhrKey LIKE 'Shop.%.HeadShop' AND vhrValue=? COLLATE NOCASE)) LIMIT 1"),
                                     {code, chain, chain});
            if (!used.next())
                break;
        }
        // The counter moves on even if the shop never saves an item with the code, so a later
        // request gets a higher one.
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES (?, ?)"), {counter, QString::number(n)});
        tx.commit();
        return 0;
    });
    return ShopSession::resultDocument(true, QString(), {{QStringLiteral("NewItemGlobalCode"), code}});
}

// These objects register the functions above when the program starts; nothing else in the file
// calls the sinks or verbs. The names "productitem" and "item_category" also appear in
// ShopItemTables::mapsKeys, so a change to one of them has to be made in both places.
const ShopDataHooks::SinkRegistration categorySink("item_category", takeCategory);
const ShopDataHooks::SinkRegistration itemSink("productitem", takeItem);
const ShopDataHooks::SinkRegistration innerSink("item_packageinneritems", takeInner);
const ShopDataHooks::KnownIdRegistration categoryId("item_category", knownCategory);
const ShopDataHooks::KnownIdRegistration itemId("productitem", knownItem);
const ShopDataHooks::KnownIdRegistration innerId("item_packageinneritems", knownInner);
const CommonVerbRegistry::Registration ownVerb("Shop_DownloadShopItems", downloadShopItems);
const CommonVerbRegistry::Registration headVerb("Shop_DownloadHeadShopItems", downloadHeadShopItems);
const CommonVerbRegistry::Registration compareVerb("shop_downloadshopitemdata", downloadShopItemData);
const CommonVerbRegistry::Registration nonRefVerb("Shop_DeleteAllNonRefItems", deleteAllNonRefItems);
const CommonVerbRegistry::Registration specifyVerb("shop_deletespecifyitemset", deleteSpecifyItemSet);
// Reads{} is given only to the two verbs that work on a snapshot; a verb that writes must not
// carry it.
const CommonVerbRegistry::Registration corrSetVerb("shop_getclientsvrdatacorrset", clientSvrDataCorrSet, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration keyCheckVerb("shop_recordlocalglobalkeycorrsetcheckdata", recordKeyCheck);
const CommonVerbRegistry::Registration timeItemsVerb("shop_availablecardtimeitemcheck_gettimeitemset", cardTimeItems,
                                                     CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration newCodeVerb("Shop_GetNewItemGlobalCode", newItemGlobalCode);
const CommonVerbRegistry::Registration changeVerb("shop_availablecardtimeitemcheck_changeinvaliditems", changeInvalidItems);

} // namespace file_ShopItems
} // namespace
} // namespace quellix
