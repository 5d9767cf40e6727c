// Pick lists of the base data and the wage item amounts.
#include "Tdm_DAO.h"

namespace quellix {

namespace {

// "code.name" with both trimmed; the name alone when the row has no code.
QString codeDotName(DaoCursor &c, const QString &namePrefix = {})
{
    // The prefix goes between the dot and the name, outside the trimming: code " A1 ", name " Wash
    // " and prefix "(公)" give "A1.(公)Wash".
    const QString name = namePrefix + c.value(QStringLiteral("vhrName")).toString().trimmed();
    if (c.isNull(QStringLiteral("vhrCode")))
        return name;
    return c.value(QStringLiteral("vhrCode")).toString().trimmed() + QLatin1Char('.') + name;
}

// Unlike codeDotName it neither trims nor tests for a null code, so the colon is always there and
// a row without a code reads ":name".
QString codeColonName(DaoCursor &c)
{
    return c.value(QStringLiteral("vhrCode")).toString() + QLatin1Char(':') + c.value(QStringLiteral("vhrName")).toString();
}

} // namespace

// Jobs are the BaseData rows under parent 2. The other BaseData lists here differ mainly in that
// parent id, and all of them leave out rows marked as stopped.
void Tdm_DAO::GetJobList(PickList &list)
{
    fillList(list,
             QStringLiteral("select intID, vhrCode, vhrName from BaseData where intParentID=2 and bitIsStoped=0 order by vhrCode"),
             {}, [](DaoCursor &c) { return codeDotName(c); });
}

void Tdm_DAO::GetServiceCategoryList(PickList &list)
{
    fillList(list,
             QStringLiteral("select intID, vhrCode, vhrName, vhrGlobalCode from BaseData where intParentID=3 and bitIsStoped=0 "
                            "order by vhrCode"),
             {}, [](DaoCursor &c) {
                 // Categories that came from the head shop are marked "(公)".
                 const bool headShop = !c.value(QStringLiteral("vhrGlobalCode")).toString().isEmpty();
                 // The mark is passed as the name prefix rather than put in front of the finished
                 // text, so the code stays first and the list still reads in the order of the
                 // query.
                 return codeDotName(c, headShop ? QString::fromUtf8("(公)") : QString());
             });
}

void Tdm_DAO::GetProductCategoryList(PickList &list)
{
    fillList(list,
             QStringLiteral("select intID, vhrCode, vhrName from BaseData where intParentID=4 and bitIsStoped=0 order by vhrCode"),
             {}, [](DaoCursor &c) { return codeDotName(c); });
}

// A kind of 0 merges the rows of parents 3 and 4, the ones GetServiceCategoryList and
// GetProductCategoryList read separately. Any other kind is itself used as the parent id, so 3
// gives the service categories alone.
void Tdm_DAO::GetItemCategoryList(PickList &list, int kind, bool withCode)
{
    // withCode changes only the text shown; without it the entries are bare names but still sorted
    // by code.
    auto display = [withCode](DaoCursor &c) {
        return withCode ? codeColonName(c) : c.value(QStringLiteral("vhrName")).toString();
    };
    if (kind == 0) {
        fillList(list,
                 QStringLiteral("select intID, vhrCode, vhrName from BaseData where intParentID in (3,4) and bitIsStoped=0 "
                                "order by vhrCode"),
                 {}, display);
    } else {
        fillList(list,
                 QStringLiteral("select intID, vhrCode, vhrName from BaseData where intParentID=:intParentID and bitIsStoped=0 "
                                "order by vhrCode"),
                 {{QStringLiteral("intParentID"), kind}}, display);
    }
}

// A jobId of 0 lists the employees of all jobs. Rows with bitIsDel set are left out in both cases.
void Tdm_DAO::GetEmployeeList(PickList &list, int jobId)
{
    // Written out instead of using codeDotName, so the texts are not trimmed and the dot stays
    // even when the code is null.
    auto display = [](DaoCursor &c) {
        return c.value(QStringLiteral("vhrCode")).toString() + QLatin1Char('.') + c.value(QStringLiteral("vhrName")).toString();
    };
    if (jobId == 0) {
        fillList(list, QStringLiteral("select intID, vhrCode, vhrName from Employee where bitIsDel=0 order by vhrCode"), {},
                 display);
    } else {
        fillList(list,
                 QStringLiteral("select intID, vhrCode, vhrName from Employee where bitIsDel=0 and intJobID=:intJobID "
                                "order by vhrCode"),
                 {{QStringLiteral("intJobID"), jobId}}, display);
    }
}

// A category other than 0 replaces the mode filter instead of adding to it, so mode then has no
// effect. The join takes distinct parent ids so that a package with three inner items still gives
// one row; an item that is no package gets null there, which both the package filter and the "(套)"
// mark rely on.
void Tdm_DAO::GetItemList(PickList &list, int mode, int category, int saleKind, bool withStopped, bool withPackages)
{
    // The conditions are fixed texts chosen by the arguments; the values are
    // bound.
    QString sql = QStringLiteral(
        "select a.intID, a.vhrCode, a.vhrName, a.bitIsStop, a.vhrGlobalCode, b.intParentItemID from ProductItem a "
        "left join (select distinct intParentItemID from Item_PackageInnerItems) b on a.intID=b.intParentItemID where ");
    // One pair is enough because exactly one of the two branches below runs, and both name their
    // placeholder intKey.
    std::pair<QString, QVariant> key;
    if (category != 0) {
        sql += QStringLiteral("(a.intProItemType=:intKey)");
        key = {QStringLiteral("intKey"), category};
    } else {
        sql += QStringLiteral("(a.intDataType=:intKey)");
        // Modes count from 1 while intDataType counts from 0: mode 1 selects data type 0, the one
        // GetServiceItemList reads.
        key = {QStringLiteral("intKey"), mode - 1};
    }
    if (!withStopped)
        sql += QStringLiteral(" and (a.bitIsStop=0)");
    // Null and 0 in intNotSell both mean the item is sold: saleKind 1 takes those, 2 takes the
    // rest, and any other value sets no condition.
    if (saleKind == 1)
        sql += QStringLiteral(" and ((a.intNotSell is null) or (a.intNotSell=0))");
    else if (saleKind == 2)
        sql += QStringLiteral(" and ((a.intNotSell is not null) and (a.intNotSell<>0))");
    if (!withPackages)
        sql += QStringLiteral(" and (b.intParentItemID is null)");
    sql += QStringLiteral(" order by a.vhrCode");

    fillList(list, sql, {key}, [](DaoCursor &c) {
        QString name;
        // Reached only when withStopped let such rows through. The text replaces the name and its
        // marks but keeps the code, as in "A1.[项目不可用]".
        if (c.value(QStringLiteral("bitIsStop")).toInt() != 0) {
            name = QString::fromUtf8("[项目不可用]");
        } else {
            const bool headShop = !c.value(QStringLiteral("vhrGlobalCode")).toString().isEmpty();
            const bool package = !c.isNull(QStringLiteral("intParentItemID"));
            name = c.value(QStringLiteral("vhrName")).toString();
            // Both marks merge into "(公套)", so this case has to be tested before the single ones.
            if (headShop && package)
                name = QString::fromUtf8("(公套)") + name;
            else if (headShop)
                name = QString::fromUtf8("(公)") + name;
            else if (package)
                name = QString::fromUtf8("(套)") + name;
        }
        return c.value(QStringLiteral("vhrCode")).toString() + QLatin1Char('.') + name;
    });
}

// Stopped items are never listed, and the order is by intID, not by code as in the other lists
// here.
void Tdm_DAO::GetActiveItemList(PickList &list, int category, bool headShopOnly)
{
    QString sql = QStringLiteral("select intID, vhrCode, vhrName from ProductItem where (bitIsStop=0)");
    if (category != 0)
        sql += QStringLiteral(" and (intProItemType=:intItemCate)");
    if (headShopOnly)
        sql += QStringLiteral(" and (ifnull(trim(vhrGlobalCode), '')<>'')"); // a blank code is none
    sql += QStringLiteral(" order by intID");
    auto display = [](DaoCursor &c) { return codeColonName(c); };
    // The value is bound only when its placeholder was added above, so this test must stay the
    // same as the one that extends the SQL.
    if (category != 0)
        fillList(list, sql, {{QStringLiteral("intItemCate"), category}}, display);
    else
        fillList(list, sql, {}, display);
}

// A saleKind of 0 means no filter on intSaleType; any other value must match the column exactly.
void Tdm_DAO::GetCardTypeList(PickList &list, int saleKind)
{
    auto display = [](DaoCursor &c) { return codeColonName(c); };
    if (saleKind == 0) {
        fillList(list, QStringLiteral("select intID, vhrCode, vhrName from Member_CardType where intIsStop=0 order by vhrCode"),
                 {}, display);
    } else {
        fillList(list,
                 QStringLiteral("select intID, vhrCode, vhrName from Member_CardType where intIsStop=0 "
                                "and intSaleType=:intSaleType order by vhrCode"),
                 {{QStringLiteral("intSaleType"), saleKind}}, display);
    }
}

void Tdm_DAO::GetServiceItemList(PickList &list)
{
    fillList(list,
             QStringLiteral("select intID, vhrCode, vhrName from ProductItem where intDataType=0 and bitIsStop=0 order by vhrCode"),
             {}, [](DaoCursor &c) { return codeColonName(c); });
}

// With no own amount, 50 for the job and 30 for the item the result is 50; an own amount of 0
// gives 0. The employee's job is looked up through Employee at the time of the call, so a change
// of job changes the result.
void Tdm_DAO::GetEmployeeWageItemValue(int wageItemId, int employeeId, double &amount)
{
    // The employee's own amount, else his job's, else the item's own; each
    // only when it is not null (an own amount of 0 is an amount).
    static const QString sql = QStringLiteral(
        "select coalesce((select e.decMoney from WageItemEmployeeSetting e where e.intItemID=w.intID "
        "and e.intEmployeeID=@intEmployeeID limit 1), "
        "(select j.decMoney from WageItemJobSetting j inner join Employee p on p.intJobID=j.intJobID "
        "where j.intItemID=w.intID and p.intID=@intEmployeeID limit 1), w.decMoney) "
        "from WageItem w where w.intID=@intItemID");
    DaoStatement &s = Statement(sql);
    SetParam(s, QStringLiteral("intEmployeeID"), employeeId);
    SetParam(s, QStringLiteral("intItemID"), wageItemId);
    DaoCursor c = s.open();
    // No row means the wage item itself does not exist, and the amount is then 0 even if settings
    // for that id remain. A null from all three levels also reads as 0.
    amount = c.next() ? c.value(0).toDouble() : 0.0;
}

// Removes the own amounts of the employees who are in the job now, so that
// GetEmployeeWageItemValue falls through to the job's amount for them. The job's row in
// WageItemJobSetting is left as it is.
void Tdm_DAO::DeleteJobEmployeeWageItem(int wageItemId, int jobId)
{
    execWith(QStringLiteral("delete from WageItemEmployeeSetting where (intItemID=:intItemID) and "
                            "(intEmployeeID in (select intID from Employee where intJobID=:intJobID))"),
             {{QStringLiteral("intItemID"), wageItemId}, {QStringLiteral("intJobID"), jobId}});
}

} // namespace quellix
