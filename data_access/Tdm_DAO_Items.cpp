// Item operation kinds, calculation modes, prices and new codes.
#include "Tdm_DAO.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"


namespace quellix {

namespace {

// Indexed by category minus 1. The ten entries match the range of 1 to 10 checked in
// PriceCategoryName, so a change in length has to be made in both places.
const char *const kDefaultPriceCateNames[10] = {
    "常用价格",   "备用价格-1", "备用价格-2", "备用价格-3", "备用价格-4",
    "备用价格-5", "备用价格-6", "备用价格-7", "备用价格-8", "备用价格-9",
};

} // namespace

// ---------------------------------------------------------------------------
// New codes

QString Tdm_DAO::nextCode(const QString &maxSql, Params params, int width, const QString &fallback)
{
    // Codes are zero-padded, so their text order is their number order and
    // the database's max() finds the highest.
    const QVariant max = scalarWith(maxSql, params);
    // Stays false when there is no code yet or the highest one is not a plain number. In both
    // cases the fallback is returned instead of a counted code.
    bool ok = false;
    const qlonglong last = max.isNull() ? 0 : max.toString().trimmed().toLongLong(&ok);
    // Width 3 and a highest code of "007" give 8 and then "008". A highest code of "999" gives
    // 1000, whose four digits no longer fit, and the check below throws.
    const qlonglong next = ok ? last + 1 : 1;
    // A number that no longer fits would lose its leading digits and hand
    // out a code that is in use already.
    if (width <= 0 || (next >= 0 && QString::number(next).size() > width))
        throw Exception(QStringLiteral("编码已用完：%1位编码无法再增加，不能生成新的编码").arg(width));
    // The fallback passes the width check with next set to 1, but the fallback text itself is not
    // measured, so the caller has to supply it in the right width.
    return ok ? Tvx_StrTools::IntToZeroPadStr(next, width) : fallback;
}

// Only reads the highest code and reserves nothing. Until a row with the new code is saved, a
// second call returns the same one.
void Tdm_DAO::GetNewOperateKindCode(QString &code)
{
    code = nextCode(QStringLiteral("select max(vhrCode) from Item_OperateKind"), {}, 3, QStringLiteral("001"));
}

// Codes are counted within each kind, so different kinds can both have an "01". Two digits allow
// up to 99 operations for one kind.
void Tdm_DAO::GetNewOperateDetailCode(int kindId, QString &code)
{
    code = nextCode(QStringLiteral("select max(vhrCode) from Item_OperateDetails where intOperateKindID=:intOperateKindID"),
                    {{QStringLiteral("intOperateKindID"), kindId}}, 2, QStringLiteral("01"));
}

void Tdm_DAO::GetNewGainCalcModeCode(QString &code)
{
    code = nextCode(QStringLiteral("select max(vhrCode) from Empl_ItemGainCalcMode"), {}, 3, QStringLiteral("001"));
}

// The width comes from the caller, so the first code is built to match: width 4 starts with
// "0001". Numbering is separate for each parent, and all calls for one parent need the same width
// to keep text order equal to number order.
void Tdm_DAO::GetNewBaseDataCode(int parentId, int width, QString &code)
{
    code = nextCode(QStringLiteral("select max(vhrCode) from BaseData where intParentID=:intParentID"),
                    {{QStringLiteral("intParentID"), parentId}}, width, Tvx_StrTools::IntToZeroPadStr(1, width));
}

// ---------------------------------------------------------------------------
// Lists

void Tdm_DAO::GetOperateKindList(PickList &list)
{
    fillList(list, QStringLiteral("select intID, vhrCode, vhrName from Item_OperateKind order by vhrCode"), {},
             [](DaoCursor &c) { return c.value(1).toString() + QLatin1Char('.') + c.value(2).toString(); });
}

void Tdm_DAO::GetGainCalcModeList(PickList &list)
{
    fillList(list, QStringLiteral("select intID, vhrCode, vhrName from Empl_ItemGainCalcMode order by vhrCode"), {},
             [](DaoCursor &c) { return c.value(1).toString() + QLatin1Char('.') + c.value(2).toString(); });
}

// Joins code and name with a colon, where the two lists above use a dot, and leaves out roles
// marked as deleted.
void Tdm_DAO::GetWorkRoleList(PickList &list)
{
    fillList(list, QStringLiteral("select intID, vhrCode, vhrName from Employee_WorkRole where intDel=0 order by vhrCode"), {},
             [](DaoCursor &c) { return c.value(1).toString() + QLatin1Char(':') + c.value(2).toString(); });
}

// Returns the name set in the run parameters or, when that is empty, the built-in one. A category
// outside 1 to 10 gives an empty string, which also guards the array access.
QString Tdm_DAO::PriceCategoryName(int category)
{
    if (category < 1 || category > 10)
        return QString();
    const QString name = m_common->GetRunParam(QStringLiteral("ItemPriceCateName_%1").arg(category), QString());
    // Category 3 reads ItemPriceCateName_3 and falls back to index 2 of the default names.
    return name.isEmpty() ? QString::fromUtf8(kDefaultPriceCateNames[category - 1]) : name;
}

void Tdm_DAO::GetPriceCategoryList(PickList &list)
{
    // Each entry carries its category number, not its zero-based position, so the value can go
    // straight back into PriceCategoryName.
    for (int n = 1; n <= 10; ++n)
        list.append(PriceCategoryName(n), n);
}

// ---------------------------------------------------------------------------
// Operation kinds and calculation modes

void Tdm_DAO::DeleteOperateKindUse(int kindId)
{
    // The kind's operations and both default lists go together or not at
    // all: a half-deleted kind leaves defaults pointing at nothing.
    const std::pair<QString, QVariant> kind{QStringLiteral("intOperateKindID"), kindId};
    // The row in Item_OperateKind itself is not deleted here; only what hangs on the kind is
    // removed.
    RunInOwnTrans([&] {
        execWith(QStringLiteral("delete from Item_OperateDetails where intOperateKindID=:intOperateKindID"), {kind});
        execWith(QStringLiteral("delete from ItemCate_DefaultOperate where intOperateKindID=:intOperateKindID"), {kind});
        execWith(QStringLiteral("delete from Item_DefaultOperate where intOperateKindID=:intOperateKindID"), {kind});
    });
}

// Returns the calculation mode that applies to an item: its own row if there is one, otherwise
// that of its category. The choice is made before the join to the modes, so an item whose own mode
// was deleted gets 0 and does not fall back to its category.
int Tdm_DAO::GetItemGainCalcModeId(int itemId)
{
    // The item's own row wins even when it holds 0 (explicitly no mode); a
    // mode that was deleted meanwhile finds no row in the inner join.
    static const QString sql = QStringLiteral(
        "select a.intItemGainCalcModeID from (select iif(b.intItemGainCalcModeID is not null,"
        "b.intItemGainCalcModeID,c.intItemGainCalcModeID) as intItemGainCalcModeID "
        "from ProductItem a left join Item_GainCalcMode b on b.intItemID=a.intID "
        "left join ItemCate_GainCalcMode c on a.intProItemType=c.intItemCateID where a.intID=@intItemID"
        ") a inner join Empl_ItemGainCalcMode b on a.intItemGainCalcModeID=b.intID limit 1");
    DaoStatement &s = Statement(sql);
    SetParam(s, QStringLiteral("intItemID"), itemId);
    DaoCursor c = s.open();
    // 0 covers an unknown item, an item without a mode and a mode that no longer exists.
    return c.next() ? c.value(0).toInt() : 0;
}

// Fills mode only when the row is found. On false it still holds the caller's earlier contents and
// must not be taken for the requested mode.
bool Tdm_DAO::GetGainCalcMode(int modeId, GainCalcMode &mode)
{
    // The columns are read by position below, so inserting or moving one here shifts every index
    // after it.
    static const QString sql = QStringLiteral(
        "select intCalcGainCate, intGainFactorMode, intBeforeCostGainInCost, intUseItemOperateRate, "
        "intCalcTurnoverHasItemCost, intFixGainBeforeCost, intFixGainNotMultiAmount, intGainCalcBaseMode, "
        "intCostCalcBaseMode, intTurnoverCalcBaseMode from Empl_ItemGainCalcMode where intID=@intID limit 1");
    DaoStatement &s = Statement(sql);
    SetParam(s, QStringLiteral("intID"), modeId);
    DaoCursor c = s.open();
    if (!c.next())
        return false;
    // Null columns come out as 0 for the numbers and as false for the switches.
    mode.CalcGainCate = c.value(0).toInt();
    mode.GainFactorMode = c.value(1).toInt();
    mode.BeforeCostGainInCost = c.value(2).toInt() != 0;
    mode.UseItemOperateRate = c.value(3).toInt() != 0;
    mode.CalcTurnoverHasItemCost = c.value(4).toInt() != 0;
    mode.FixGainBeforeCost = c.value(5).toInt() != 0;
    mode.FixGainNotMultiAmount = c.value(6).toInt() != 0;
    mode.GainCalcBaseMode = c.value(7).toInt();
    mode.CostCalcBaseMode = c.value(8).toInt();
    mode.TurnoverCalcBaseMode = c.value(9).toInt();
    return true;
}

// ---------------------------------------------------------------------------
// Prices and item properties

void Tdm_DAO::GetItemPrice(int priceCate, int itemId, int priceType, int cardTypeId, double &basePrice,
                           double &memberPrice, double &cardTypePrice)
{
    // The price type is not needed to choose a row, because all three prices are fetched together
    // and the caller picks one.
    Q_UNUSED(priceType);
    // One row per item, category, price type (and card type for type 3).
    static const QString sql = QStringLiteral(
        "select a.decOutPrice as decPrice, "
        "(select decPrice from Item_PriceSet where (intItemID=a.intID) and (intPriceCate=@intPriceCate) "
        "and (intPriceType=1) limit 1) as decBasePrice, "
        "(select decPrice from Item_PriceSet where (intItemID=a.intID) and (intPriceCate=@intPriceCate) "
        "and (intPriceType=2) limit 1) as decMemberPrice, "
        "(select decPrice from Item_PriceSet where (intItemID=a.intID) and (intPriceCate=@intPriceCate) "
        "and (intPriceType=3) and (intCardTypeID=@intCardTypeID) limit 1) as decCardTypePrice "
        "from ProductItem a where a.intID=@intItemID");
    DaoStatement &s = Statement(sql);
    SetParam(s, QStringLiteral("intPriceCate"), priceCate);
    SetParam(s, QStringLiteral("intCardTypeID"), cardTypeId);
    SetParam(s, QStringLiteral("intItemID"), itemId);
    DaoCursor c = s.open();
    // The defaults are set before the row is read, so an unknown item leaves a base price of 0 and
    // -1 for the other two. The -1 means that no such price is set and keeps a real price of 0
    // distinct.
    basePrice = 0;
    memberPrice = -1.0;
    cardTypePrice = -1.0;
    if (!c.next())
        return;
    // The category's base price replaces the item's general price only when it is set. With a
    // general price of 100, a category price of 80 gives 80 and a missing or null one gives 100.
    basePrice = c.isNull(1) ? c.value(0).toDouble() : c.value(1).toDouble();
    if (!c.isNull(2))
        memberPrice = c.value(2).toDouble();
    if (!c.isNull(3))
        cardTypePrice = c.value(3).toDouble();
}

// Reads the general price without any price category. An item that is not found gives 0, just like
// an item priced at 0.
void Tdm_DAO::GetItemOutPrice(int itemId, double &price)
{
    price = scalarWith(QStringLiteral("select decOutPrice from ProductItem where intID=:intItemID limit 1"),
                       {{QStringLiteral("intItemID"), itemId}}, 0.0)
                .toDouble();
}

// Returns a reference to a member table, not a copy. The next call refills that table, so a caller
// who needs two items at once has to save the first values beforehand.
MemTable &Tdm_DAO::GetItemProperty(int itemId)
{
    // The left joins keep an item without category or unit in the result, with those names null.
    // The data type is shifted by one, so a stored 0 is reported as 1, and the stop flag and
    // package test are reduced to 1 or 0.
    static const QString sql = QStringLiteral(
        "select a.vhrName as vhrItemName, b.vhrName as vhrItemCateName, c.vhrName as vhrUnit, "
        "(a.intDataType + 1) as intItemType, iif(a.bitIsStop<>0,1,0) as intItemStatus, "
        "iif(exists(select 1 from Item_PackageInnerItems d where d.intParentItemID=a.intID),1,0) as intHasPackageInnerItems "
        "from ProductItem a left join BaseData b on a.intProItemType=b.intID "
        "left join BaseData c on a.intUnit=c.intID where a.intID=@intItemID");
    DaoStatement &s = Statement(sql);
    SetParam(s, QStringLiteral("intItemID"), itemId);
    DaoCursor c = s.open();
    // The old rows are dropped before filling, so an unknown item leaves no properties of the
    // previous one behind.
    m_itemProperty.close();
    m_itemProperty.open();
    m_itemProperty.fillFromQuery(c.query(), false);
    return m_itemProperty;
}

// Hands out the shared member table as GetItemProperty does: the rows last only until the next
// call. An item that is no package gives no rows.
MemTable &Tdm_DAO::OpenPackageInnerItems(int itemId)
{
    DaoCursor c = openWith(QStringLiteral("select * from Item_PackageInnerItems where intParentItemID=:intParentItemID"),
                           {{QStringLiteral("intParentItemID"), itemId}});
    m_packageInnerItems.close();
    m_packageInnerItems.fillFromQuery(c.query(), true);
    return m_packageInnerItems;
}

int Tdm_DAO::FindItemByGlobalCode(const QString &globalCode)
{
    // A blank chain code is no code: it finds no product, least of all one
    // whose code was saved blank.
    if (globalCode.trimmed().isEmpty())
        return 0;
    // Stopped items are ignored, and when several items share the code the lowest id wins, so
    // repeated calls agree. The code is compared as passed, since the trimming above serves only
    // the blank test. 0 means not found.
    return scalarWith(QStringLiteral("select intID from ProductItem where (vhrGlobalCode=:vhrGlobalCode) and (bitIsStop=0) "
                                     "order by intID limit 1"),
                      {{QStringLiteral("vhrGlobalCode"), globalCode}}, 0)
        .toInt();
}

} // namespace quellix
