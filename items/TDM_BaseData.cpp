/*
 * Answers questions about the items in ProductItem by building SQL and running it through m_db,
 * and keeps four on/off settings in memory beside their stored values. Products have intDataType 1
 * and services 0; that number selects the joins of a listing, the scope of the uniqueness checks
 * and the codes counted for numbering. FindItemId builds on the same listing statement that the
 * callers of ProductItemSql receive. New codes are made by m_codes, which is handed only a
 * statement for the highest number and the name of a rule.
 */
#include "items/TDM_BaseData.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"

#include <QSqlQuery>

namespace quellix {

namespace {

const QString kCategory = QStringLiteral("BaseData");

} // namespace

TDM_BaseData::TDM_BaseData(DbConnection &db, IItemCodeRule &codes) : m_db(db), m_codes(codes)
{
}

// ---------------------------------------------------------------------------
// Settings

void TDM_BaseData::LoadSettings()
{
    // Until this has run, the getters answer false, the members' initial value; false is also the
    // default passed for each setting.
    const TDM_Model_BasicData_SystemProfile profile(m_db);
    m_defaultCateUpdateItem = profile.GetBool(701, false);
    m_cmpsCardTypePrice = profile.GetBool(702, false);
    m_itemInfoShowMore = profile.GetBool(703, false);
    m_priceChangeAutoUpload = profile.GetBool(704, false);
}

void TDM_BaseData::setFlag(int id, const QString &key, bool value, bool &cache)
{
    // The stored value is written before the cached one, so if the write throws, the getter still
    // answers the old value.
    TDM_Model_BasicData_SystemProfile(m_db).SetBool(id, kCategory, key, value);
    cache = value;
}

void TDM_BaseData::SetDefaultCateUpdateItem(bool value)
{
    setFlag(701, QStringLiteral("DefaultCateUpdateItem"), value, m_defaultCateUpdateItem);
}

void TDM_BaseData::SetCMPSCardTypePrice(bool value)
{
    setFlag(702, QStringLiteral("CMPSCardTypePrice"), value, m_cmpsCardTypePrice);
}

void TDM_BaseData::SetItemInfoShowMore(bool value)
{
    setFlag(703, QStringLiteral("ItemInfoShowMore"), value, m_itemInfoShowMore);
}

void TDM_BaseData::SetPriceChangeAutoUpload(bool value)
{
    setFlag(704, QStringLiteral("PriceChangeAutoUpload"), value, m_priceChangeAutoUpload);
}

// ---------------------------------------------------------------------------
// Listing templates

QString TDM_BaseData::listingSql(int dataType) const
{
    // Producers and suppliers belong to the stock part; until its table
    // exists the names stay empty instead of failing every item list.
    const bool companies = m_db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' "
                                                      "and name='Material_Company'"))
                               .toInt()
        > 0;
    // The statement is put together in clause order, and each optional column must match an
    // optional join below: d serves vhrUnitUp, f and g the two company names. Services get none of
    // the three.
    QString sql = QStringLiteral("select a.*, b.vhrName as vhrType, c.vhrName as vhrUnit, ");
    if (dataType == 1)
        sql += QStringLiteral("d.vhrName as vhrUnitUp, ");
    sql += QStringLiteral("e.vhrName as vhrGainType");
    if (dataType == 1) {
        // The null columns keep the result's column names the same whether or not the company
        // table exists, so callers can read vhrProducer and vhrProvider by name either way.
        sql += companies ? QStringLiteral(", f.vhrName as vhrProducer, g.vhrName as vhrProvider")
                         : QStringLiteral(", null as vhrProducer, null as vhrProvider");
    }
    // Left joins keep an item in the list when its type or unit is unset or no longer exists; only
    // the looked-up name is then null.
    sql += QStringLiteral(" from ProductItem a left join BaseData b on a.intProItemType=b.intID "
                          "left join BaseData c on a.intUnit=c.intID ");
    if (dataType == 1)
        sql += QStringLiteral("left join BaseData d on a.intUnitUp=d.intID ");
    sql += QStringLiteral("left join BaseData e on a.intGainType=e.intID ");
    if (dataType == 1 && companies)
        sql += QStringLiteral("left join Material_Company f on a.intProducerID=f.intID "
                              "left join Material_Company g on a.intProviderID=g.intID ");
    // The where clause must stay last, because FindItemId and other callers append further
    // conditions to it. A data type other than 1 is treated as services.
    sql += dataType == 1 ? QStringLiteral("where (intDataType=1) ") : QStringLiteral("where (intDataType=0) ");
    return sql;
}

QString TDM_BaseData::ProductItemSql() const { return listingSql(1); }

QString TDM_BaseData::ServiceItemSql() const { return listingSql(0); }

// ---------------------------------------------------------------------------
// Items

int TDM_BaseData::FindItemId(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // An item whose stop mark was never set counts as active, so null is accepted beside 0.
    const QString base = ProductItemSql() + QStringLiteral(" and (a.bitIsStop is null or a.bitIsStop=0) ");
    // A scanned bar code wins over a typed code, a code over a short code.
    for (const char *column : {"vhrBarCode", "vhrCode", "vhrShortCode", "vhrName"}) {
        // A column name cannot be bound as a parameter, so it is joined in from the fixed list
        // above, while the text itself is bound. Each column has its own query: if the text is the
        // bar code of item 12 and the name of item 30, the first query answers 12 and the name is
        // not tried.
        QSqlQuery q = m_db.query(base + QStringLiteral("and a.") + QLatin1String(column) + QStringLiteral("=? limit 1"),
                                 {text});
        // The id is read by name because a.* puts the table's own column order into the result.
        if (q.next())
            return q.value(QStringLiteral("intID")).toInt();
    }
    return 0;
}

void TDM_BaseData::OpenItemInfo(int itemId, MemTable &record)
{
    const bool companies = m_db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' "
                                                      "and name='Material_Company'"))
                               .toInt()
        > 0;
    // There is no condition on the data type or the stop mark, so services and stopped items can
    // be opened too. %1 takes the company columns and %2 their joins; both depend on the same
    // test, since columns of f and g without their joins would make the statement fail.
    const QString sql = QStringLiteral(
        "select a.intID, a.intDataType, a.vhrCode, a.vhrName, a.vhrShortCode, a.intProItemType, a.intUnit, "
        "a.intUnitUp, a.decUnitChangeRate, a.decOutPrice, a.decCost, a.bitCostPercent, a.decGainRate, a.intGainType, "
        "a.decGainValue, a.intGainType_A, a.decGainValue_A, a.vhrSpec, a.vhrModel, a.decLowerLimit, a.decUpperLimit, "
        "a.intProducerID, a.intProviderID, a.vhrProducingArea, a.vhrRemark, a.decTotalAmount, a.decCostPrice, "
        "a.decTotalMoney, a.bitIsStop, a.intNotSell, a.uGUID, a.vhrGlobalCode, "
        "b.vhrName as vhrProItemType, c.vhrName as vhrUnit, d.vhrName as vhrUnitUp, %1 "
        "from ProductItem a left join BaseData b on a.intProItemType=b.intID "
        "left join BaseData c on a.intUnit=c.intID left join BaseData d on a.intUnitUp=d.intID %2"
        "where a.intID=?")
                            .arg(companies ? QStringLiteral("f.vhrName as vhrProducerName, g.vhrName as vhrProviderName")
                                           : QStringLiteral("null as vhrProducerName, null as vhrProviderName"),
                                 companies ? QStringLiteral("left join Material_Company f on a.intProducerID=f.intID "
                                                            "left join Material_Company g on a.intProviderID=g.intID ")
                                           : QString());
    QSqlQuery q = m_db.query(sql, {itemId});
    // A caller that has defined its own fields keeps them: closing and reopening drops the old
    // rows, and the fill then leaves the field list alone.
    if (record.fieldCount() == 0) {
        record.fillFromQuery(q, true);
        return;
    }
    record.close();
    record.open();
    record.fillFromQuery(q, false);
}

double TDM_BaseData::GetItemCostPrice(int itemId)
{
    return m_db.scalar(QStringLiteral("select decCostPrice from ProductItem where intID=?"), {itemId}, 0.0).toDouble();
}

void TDM_BaseData::GetItemStock(int itemId, double &amount, double &money, double &costPrice)
{
    // The results are cleared before the query, so a missing item gives three zeros and not the
    // caller's old values. A null column also reads as 0.
    amount = money = costPrice = 0;
    QSqlQuery q = m_db.query(QStringLiteral("select decTotalAmount, decTotalMoney, decCostPrice from ProductItem "
                                            "where intID=?"),
                             {itemId});
    if (!q.next())
        return;
    amount = q.value(0).toDouble();
    money = q.value(1).toDouble();
    costPrice = q.value(2).toDouble();
}

bool TDM_BaseData::IsItemNotForSale(int itemId)
{
    // Only the value 1 means not for sale; null, other numbers and a missing item all answer
    // false.
    return m_db.scalar(QStringLiteral("select ifnull(intNotSell,0) from ProductItem where intID=?"), {itemId}, 0).toInt()
        == 1;
}

void TDM_BaseData::GetItemCategories(int kind, QStringList &names, QStringList &ids)
{
    if (kind != 0 && kind != 1)
        return;
    const QString top = kind == 0 ? QStringLiteral("服务项目分类") : QStringLiteral("产品项目分类");
    // The inner select finds the top entry by name among those with parent 0 and takes the lowest
    // id if there are several. If there is none it yields null, which equals no parent, so nothing
    // is added. The outer select returns direct children only, not deeper levels.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from BaseData where bitIsStoped=0 and intParentID="
                                            "(select intID from BaseData where intParentID=0 and vhrName=? "
                                            "order by intID limit 1) order by intShowNO, vhrCode"),
                             {top});
    // Names and ids are appended in step, so equal positions belong together. The lists are not
    // cleared here; a caller that reuses them must empty them first.
    while (q.next()) {
        names << q.value(1).toString();
        ids << q.value(0).toString();
    }
}

void TDM_BaseData::GetCategoryItems(int categoryId, QStringList &names, QStringList &ids)
{
    // Only the category limits the data type: the statement itself does not ask whether the items
    // are products or services.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from ProductItem where intProItemType=? "
                                            "and (bitIsStop is null or bitIsStop=0) order by vhrCode, vhrName"),
                             {categoryId});
    while (q.next()) {
        names << q.value(1).toString();
        ids << q.value(0).toString();
    }
}

// ---------------------------------------------------------------------------
// Code and name checks

bool TDM_BaseData::checkUnique(int itemId, int dataType, const QString &column, const QString &text,
                               const QString &emptyText, const QString &usedText, QString &message)
{
    bool result = true;
    message.clear();
    if (text.isEmpty()) {
        // Nothing below sets the result back to true, so an empty text stays refused whatever the
        // query finds.
        result = false;
        message = emptyText;
    }
    // The columns compare case-blind, so "ab01" and "AB01" are one code.
    const QString sql = QStringLiteral("select intID, %1 from ProductItem where intID=? union "
                                       "select intID, %1 from ProductItem where intDataType=? and %1=? and bitIsStop=0")
                            .arg(column);
    // The first half brings the item's own stored row, the second the items of the type that hold
    // the text and are not stopped, so a stopped item's code can be used again. The union merges
    // equal rows: when item 7 changes "ab01" to "AB01", both halves yield its same stored row,
    // which counts once.
    QSqlQuery q = m_db.query(sql, {itemId, dataType, text});
    int rows = 0;
    bool ownFound = false;
    QString ownValue;
    while (q.next()) {
        ++rows;
        if (q.value(0).toInt() == itemId) {
            ownFound = true;
            ownValue = q.value(1).toString();
        }
    }
    // A new item has no row of its own, so one hit is enough to refuse. An existing item is
    // refused only if its text changes and a second row appears: item 7 going from "A01" to "B02",
    // held by item 9, gives rows 7 and 9. Saving an unchanged text passes even if another item
    // shares it.
    if (itemId == 0) {
        if (rows > 0) {
            result = false;
            message = usedText;
        }
    } else if (ownFound && ownValue != text && rows >= 2) {
        result = false;
        message = usedText;
    }
    return result;
}

bool TDM_BaseData::CheckServiceCode(int itemId, const QString &text, QString &message)
{
    return checkUnique(itemId, 0, QStringLiteral("vhrCode"), text, QStringLiteral("服务项目编号不能为空"),
                       QStringLiteral("服务项目编号已经存在,不能重复"), message);
}

bool TDM_BaseData::CheckServiceName(int itemId, const QString &text, QString &message)
{
    return checkUnique(itemId, 0, QStringLiteral("vhrName"), text, QStringLiteral("服务项目名称不能为空"),
                       QStringLiteral("服务项目名称已经存在,不能重复"), message);
}

bool TDM_BaseData::CheckProductCode(int itemId, const QString &text, QString &message)
{
    return checkUnique(itemId, 1, QStringLiteral("vhrCode"), text, QStringLiteral("产品编号不能为空"),
                       QStringLiteral("产品编号已经存在,不能重复"), message);
}

bool TDM_BaseData::CheckProductName(int itemId, const QString &text, QString &message)
{
    return checkUnique(itemId, 1, QStringLiteral("vhrName"), text, QStringLiteral("产品名称不能为空"),
                       QStringLiteral("产品名称已经存在,不能重复"), message);
}

// ---------------------------------------------------------------------------
// New codes

QString TDM_BaseData::MaxCodeSql(int dataType)
{
    // The highest number among the all-digit codes, compared as numbers: a
    // text maximum would skip codes beginning with "9" and stall once a
    // wider code sorts below a narrower one. Codes with letters never count.
    return QStringLiteral("select max(cast(vhrCode as integer)) as maxcode from ProductItem where intDataType=%1 "
                          "and length(vhrCode) between 1 and 18 and vhrCode not glob '*[^0-9]*'")
        .arg(dataType == 1 ? 1 : 0);
}

// For the product codes "9", "100" and "A200" the statement answers 100: the numbers are compared
// by value and the code with a letter is left out. The limit of 18 digits keeps the cast within a
// 64-bit integer.
QString TDM_BaseData::GetNewProductCode() { return m_codes.MakeNewCode(MaxCodeSql(1), QStringLiteral("产品项目编码")); }

// Services are numbered apart from products, so both may carry the same code; the uniqueness
// checks are separated by data type in the same way.
QString TDM_BaseData::GetNewServiceCode() { return m_codes.MakeNewCode(MaxCodeSql(0), QStringLiteral("服务项目编码")); }

} // namespace quellix
