#pragma once

#include "MemberServiceData.h"

#include <QSqlDatabase>

namespace quellix {

// The copies of the shops' item categories, items and package contents the
// stand-in keeps, one row per shop and server id; the item verbs and the
// head-shop price look-up read them.
struct ShopItemTables
{
    // The store value holding the count and check word ("<count>|<word>") of
    // the key map a shop last reported. Every key the server hands a shop
    // for an item, employee or their categories makes it "-1|0" until the
    // shop reports again after writing the pair, so a pair the shop lost
    // (a program closed before writing it) shows at its next start-up
    // check as a map that differs from the server's.
    static QString keyCheckKey(const QString &shop) { return QStringLiteral("Shop.") + shop + QStringLiteral(".KeyCorrCheck"); }
    static bool mapsKeys(const QString &tag)
    {
        for (const char *mapped : {"productitem", "item_category", "employee", "empl_category"})
            if (tag.compare(QLatin1String(mapped), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    static void ensure(const QSqlDatabase &db)
    {
        for (const char *sql : {
                 "CREATE TABLE IF NOT EXISTS ShopItemCategories (vhrShop TEXT, intID INTEGER, uGUID TEXT COLLATE NOCASE,"
                 " vhrCode TEXT, vhrName TEXT, vhrShortCode TEXT, intShowNo INTEGER, intParentID INTEGER,"
                 " bitIsStoped INTEGER, vhrGlobalCode TEXT, PRIMARY KEY (vhrShop, intID))",
                 "CREATE TABLE IF NOT EXISTS ShopItems (vhrShop TEXT, intID INTEGER, uGUID TEXT COLLATE NOCASE,"
                 " vhrCateGUID TEXT COLLATE NOCASE, vhrCode TEXT, vhrName TEXT, vhrShortCode TEXT, vhrSpec TEXT,"
                 " vhrModel TEXT, vhrUnit TEXT, vhrUnitUp TEXT, decOutPrice REAL, vhrRemark TEXT, intDataType INTEGER,"
                 " bitIsStop INTEGER, decCost REAL, decUnitChangeRate REAL, vhrGlobalCode TEXT, vhrBarCode TEXT,"
                 " intPackageLifeLimitDays INTEGER, dtmPackageLifeLimitDate TEXT, PRIMARY KEY (vhrShop, intID))",
                 "CREATE TABLE IF NOT EXISTS ShopPackageInnerItems (vhrShop TEXT, intID INTEGER, intParentItemID INTEGER,"
                 " intItemID INTEGER, intType INTEGER, decAmount REAL, decMoney REAL, intLifeLimitDays INTEGER,"
                 " dtmLifeLimitDate TEXT, decFundRate REAL, intCanExchangeMoney INTEGER, PRIMARY KEY (vhrShop, intID))",
             })
            MemberServiceData::exec(db, QString::fromLatin1(sql));
    }
};

} // namespace quellix
