// Packages sold on sale bills as the server's card accounts need them, the
// keys the server gave back, what a revoke must void, and the extra card
// accounts' categories and prices.
#include "Tdm_DAO.h"

#include "core/tools/Exceptions.h"
#include "core/data/MemTable.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/data/Tvx_XMLTools.h"

namespace quellix {

namespace {

// Carries the package items of a settled sale bill to the server and back. GetBillPackageItems
// turns the bill's inner rows into key=value lines, and SetPackageItemAccounts writes the returned
// detail, account and package numbers onto those rows, matched by ID. A booking key stamped on the
// rows marks a bill as sent under that key; while a keyed bill still has a row without an account
// detail, BillsWithOpenPackages lists it. GetBillInvalidItems reads the written numbers back to
// name what has to be voided. The extra-account methods at the end stand apart and just read
// categories and prices.
constexpr int kItemTable = 46;

// Adds one field to a record-list line, keeping the name as written: the
// line travels to the server as it is.
void addField(QString &line, const QString &name, const QString &value)
{
    // The separator goes in front of every field but the first, so a line never starts or ends
    // with one: ID and then Money give "ID=7;Money=100".
    if (!line.isEmpty())
        line += QLatin1Char(';');
    // The value is encoded and the name is not, so a name passed in must not itself contain ';' or
    // '='.
    line += name + QLatin1Char('=') + Tvx_StrTools::UrlEncode(value);
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", not
// "0.30000000000000004". The 'g' format also drops trailing zeros, so 12.50 becomes "12.5".
QString decimalText(double value)
{
    return QString::number(value, 'g', 15);
}

// Yields an invalid QDateTime for null or unreadable input; callers test isValid() and leave the
// field out.
QDateTime readDateTime(const QVariant &value)
{
    const QString s = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A value holding just a date, such as "2025-06-30", fails the first pattern and is read here
    // as midnight of that day.
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt;
}

} // namespace

// The bill must be settled and not backed out, otherwise this throws. The list is assigned as the
// last step, so on an exception or an early return it keeps what the caller passed in, while
// cardId and billCode may already be set. Callers should therefore pass an empty list.
void Tdm_DAO::GetBillPackageItems(int billId, int &cardId, QStringList &list, QString &billCode)
{
    {
        DaoCursor c = openWith(QStringLiteral("select intCardID, vhrBillCode from Sale_Bill where (intIsAccount<>0) and "
                                              "(intBackOut=0) and (intID=:intBillID)"),
                               {{QStringLiteral("intBillID"), billId}});
        if (!c.next())
            throw Exception(QString::fromUtf8("处理的账单不存在"));
        cardId = c.value(0).toInt();
        billCode = c.value(1).toString();
    }
    // A bill without a card has no card account to put the items on, so it is left without an
    // error.
    if (cardId <= 0)
        return;

    // The rows are copied out first, so the cursor's scope has ended before the key lookups below
    // run.
    struct Inner
    {
        // itemId belongs to the inner item, packageItemId to the bill line through which the
        // package was sold.
        int id, type, itemId, packageItemId;
        double amount, money, fundMoney;
        QDateTime lifeLimit, packageLifeLimit;
    };
    QList<Inner> inners;
    {
        DaoCursor c = openWith(QStringLiteral("select a.intID, a.intType, a.intItemID, b.intItemID as intPackageItemID, "
                                              "a.decAmount, a.decMoney, a.decFundMoney, a.dtmLifeLimitDate, "
                                              "b.dtmPackageLifeLimitDate from Sale_PackageInnerItems a inner join "
                                              "Sale_BillEntry b on a.intSaleEntryID=b.intID where b.intBillID=:intBillID "
                                              "order by a.intID"),
                               {{QStringLiteral("intBillID"), billId}});
        while (c.next())
            inners << Inner{c.value(0).toInt(),    c.value(1).toInt(),    c.value(2).toInt(),
                            c.value(3).toInt(),    c.value(4).toDouble(), c.value(5).toDouble(),
                            c.value(6).toDouble(), readDateTime(c.value(7)), readDateTime(c.value(8))};
    }
    if (inners.isEmpty())
        return;

    // Built apart from the output parameter, so a missing server key halfway through does not hand
    // the caller a partial list.
    QStringList lines;
    for (const Inner &in : inners) {
        QString line;
        // The local row ID travels with the line because SetPackageItemAccounts finds the row
        // again by it.
        addField(line, QStringLiteral("ID"), QString::number(in.id));
        // Type 1 needs server keys for both the item and its package. Types 2 and 3 are money
        // accounts without an item. A row of another type goes out with its ID and, if set, its
        // life limit alone.
        if (in.type == 1) {
            const int itemKey = GlobalKeyOfLocal(kItemTable, in.itemId);
            // Local item numbers mean nothing to the server, so an unmapped item stops the whole
            // bill instead of being sent under its local number.
            if (itemKey <= 0)
                throw Exception(QString::fromUtf8("套餐计次项目在服务端不存在或与本地项目未建立正常的对应关系"));
            const int packageKey = GlobalKeyOfLocal(kItemTable, in.packageItemId);
            if (packageKey <= 0)
                throw Exception(QString::fromUtf8("套餐项目在服务端不存在或与本地项目未建立正常的对应关系"));
            addField(line, QStringLiteral("ItemID"), QString::number(itemKey));
            addField(line, QStringLiteral("FundTime"), decimalText(in.amount));
            addField(line, QStringLiteral("Money"), decimalText(in.money));
            addField(line, QStringLiteral("FundMoney"), decimalText(in.fundMoney));
            addField(line, QStringLiteral("PackageItemID"), QString::number(packageKey));
            if (in.packageLifeLimit.isValid())
                addField(line, QStringLiteral("PackageLifeLimitDate"), in.packageLifeLimit.toString(QStringLiteral("yyyy-MM-dd")));
        } else if (in.type == 2 || in.type == 3) {
            // A type 2 row with ID 7, money 100 and fund money 20 becomes
            // "ID=7;ItemID=-1;AccountCate=1;FundTime=0;Money=100;FundMoney=20".
            addField(line, QStringLiteral("ItemID"), QStringLiteral("-1"));
            addField(line, QStringLiteral("AccountCate"), in.type == 2 ? QStringLiteral("1") : QStringLiteral("4"));
            // For type 3 the item column holds the extra account category, sent as stored, without
            // a server key lookup.
            if (in.type == 3)
                addField(line, QStringLiteral("ACateID"), QString::number(in.itemId));
            addField(line, QStringLiteral("FundTime"), QStringLiteral("0"));
            addField(line, QStringLiteral("Money"), decimalText(in.money));
            addField(line, QStringLiteral("FundMoney"), decimalText(in.fundMoney));
        }
        if (in.lifeLimit.isValid()) {
            QString date = in.lifeLimit.toString(QStringLiteral("yyyy-MM-dd"));
            // The time is added only when it is not midnight: 2025-06-30 00:00:00 goes as
            // "2025-06-30", while 18:30 that day goes as "2025-06-30 18:30:00" before encoding.
            if (in.lifeLimit.time() != QTime(0, 0))
                date += in.lifeLimit.toString(QStringLiteral(" HH:mm:ss"));
            addField(line, QStringLiteral("LifeLimitDate"), date);
        }
        lines << line;
    }
    list = lines;
}

// Can be run again with the same lines: a detail already on its row is neither updated nor logged
// a second time, and a package number already set stays. A line without a positive detail or
// package number skips the step concerned.
void Tdm_DAO::SetPackageItemAccounts(int billId, const QStringList &list)
{
    RunInOwnTrans([&] {
        for (const QString &line : list) {
            const int innerId = Tvx_StrTools::GetParamValue(line, QStringLiteral("ID")).toInt();
            const int detailId = Tvx_StrTools::GetParamValue(line, QStringLiteral("AccountDetailID")).toInt();
            const int packageId = Tvx_StrTools::GetParamValue(line, QStringLiteral("PackageID")).toInt();
            const QString accountId = Tvx_StrTools::GetParamValue(line, QStringLiteral("AccountID"));
            // Written once: a package sent again under its key is answered
            // with the details already written back here.
            const bool written = detailId > 0
                                 && scalarWith(QStringLiteral("select count(*) from Sale_PackageInnerItems where intID=:intID"
                                                              " and intAccountDetailID=:detail"),
                                               {{QStringLiteral("intID"), innerId}, {QStringLiteral("detail"), detailId}}, 0)
                                            .toInt()
                                        > 0;
            if (detailId > 0 && !written) {
                // A missing account number is stored as null rather than 0, because
                // GetBillInvalidItems picks up every account number that is not null.
                execWith(QStringLiteral("update Sale_PackageInnerItems set intAccountDetailID=:intAccountDetailID, "
                                        "intAccountID=:intAccountID where intID=:intID"),
                         {{QStringLiteral("intAccountDetailID"), detailId},
                          {QStringLiteral("intAccountID"), accountId.isEmpty() ? QVariant() : QVariant(accountId.toInt())},
                          {QStringLiteral("intID"), innerId}});
                // Logged together with the row's update and under the same condition, so a
                // repeated answer adds no second result row.
                AddAccountOperateResult(billId, 2, detailId);
            }
            // Runs even when the detail was already written, so a package number that arrives
            // later still reaches the bill line. Several inner items can share one bill line; the
            // first number wins.
            if (packageId > 0) {
                // The first package written back stays the line's package.
                execWith(QStringLiteral("update Sale_BillEntry set intBuyPackageID=:intPackageID where "
                                        "(ifnull(intBuyPackageID,0)=0) and intID in (select b.intSaleEntryID from "
                                        "Sale_PackageInnerItems b where b.intID=:intID)"),
                         {{QStringLiteral("intPackageID"), packageId}, {QStringLiteral("intID"), innerId}});
            }
        }
    });
}

// Stamps one key on all inner rows of the bill, replacing an earlier one, so the whole bill is
// sent and recognised as a unit.
void Tdm_DAO::KeyBillPackages(int billId, const QString &key)
{
    execWith(QStringLiteral("update Sale_PackageInnerItems set vhrBookingKey=:key where intSaleEntryID in (select intID from"
                            " Sale_BillEntry where intBillID=:intBillID)"),
             {{QStringLiteral("key"), key}, {QStringLiteral("intBillID"), billId}});
}

QString Tdm_DAO::BillPackagesKey(int billId)
{
    // The rows of a bill carry the same key, so max simply reduces them to one value; being an
    // aggregate, it also returns a row for a bill without inner items.
    return scalarWith(QStringLiteral("select ifnull(max(a.vhrBookingKey),'') from Sale_PackageInnerItems a inner join"
                                     " Sale_BillEntry b on a.intSaleEntryID=b.intID where b.intBillID=:intBillID"),
                      {{QStringLiteral("intBillID"), billId}}, QString())
        .toString();
}

// Takes the bill off the BillsWithOpenPackages list, even though BillPackagesOpen stays true while
// details are missing. Details already written are kept.
void Tdm_DAO::ClearBillPackagesKey(int billId)
{
    KeyBillPackages(billId, QString());
}

// A detail of null or 0 both count as missing. One such row makes the bill open; a bill without
// package items is not open.
bool Tdm_DAO::BillPackagesOpen(int billId)
{
    return scalarWith(QStringLiteral("select count(*) from Sale_PackageInnerItems a inner join Sale_BillEntry b on"
                                     " a.intSaleEntryID=b.intID where b.intBillID=:intBillID and"
                                     " ifnull(a.intAccountDetailID,0)=0"),
                      {{QStringLiteral("intBillID"), billId}}, 0)
               .toInt()
           > 0;
}

QList<int> Tdm_DAO::BillsWithOpenPackages()
{
    // The joins give one row per inner item, so distinct is needed to name a bill with three open
    // items once. Bills never keyed, not settled or backed out are left out.
    QList<int> bills;
    DaoCursor c = openWith(QStringLiteral("select distinct s.intID from Sale_Bill s inner join Sale_BillEntry b on"
                                          " b.intBillID=s.intID inner join Sale_PackageInnerItems a on"
                                          " a.intSaleEntryID=b.intID where ifnull(a.vhrBookingKey,'')<>'' and"
                                          " ifnull(a.intAccountDetailID,0)=0 and s.intIsAccount<>0 and s.intBackOut=0"
                                          " order by s.intID"),
                           {});
    while (c.next())
        bills << c.value(0).toInt();
    return bills;
}

// Inserts without looking for an existing row; the caller has to prevent duplicates, as
// SetPackageItemAccounts does with its check.
void Tdm_DAO::AddAccountOperateResult(int billId, int type, int detailId)
{
    execWith(QStringLiteral("insert into Card_AccountOperateResultDetails (intBillID, intType, intDetailID) "
                            "values (:intBillID, :intType, :intDetailID)"),
             {{QStringLiteral("intBillID"), billId}, {QStringLiteral("intType"), type}, {QStringLiteral("intDetailID"), detailId}});
}

// Moves a package and its accounts from status 0 to 1 together. A package that is unknown or no
// longer at status 0 is left alone, accounts included, so a second call changes nothing.
void Tdm_DAO::InvalidateCardPackage(int packageId)
{
    RunInOwnTrans([&] {
        const bool valid = scalarWith(QStringLiteral("select count(*) from Card_Package where (intID=:intID) and (intStatus=0)"),
                                      {{QStringLiteral("intID"), packageId}}, 0)
                               .toInt()
            > 0;
        if (!valid)
            return;
        execWith(QStringLiteral("update Card_AccountSet set intStatus=1 where intPackageID=:intPackageID"),
                 {{QStringLiteral("intPackageID"), packageId}});
        execWith(QStringLiteral("update Card_Package set intStatus=1 where intID=:intID"), {{QStringLiteral("intID"), packageId}});
    });
}

// Fills the caller's element in place: a QDomElement is a handle to a shared node, so passing it
// by value still changes the caller's tree. Without inner items the node gets Has="0" and no
// children; otherwise the three group elements are added, even if empty.
void Tdm_DAO::GetBillInvalidItems(int billId, QDomElement node)
{
    // New elements have to come from the document that owns the node they are appended to.
    QDomDocument doc = node.ownerDocument();
    QList<int> details;
    bool any = false;
    {
        DaoCursor c = openWith(QStringLiteral("select a.intAccountDetailID from Sale_PackageInnerItems a inner join "
                                              "Sale_BillEntry b on a.intSaleEntryID=b.intID where b.intBillID=:intBillID "
                                              "order by a.intID"),
                               {{QStringLiteral("intBillID"), billId}});
        while (c.next()) {
            // Tells that inner items exist, which is not the same as having something to void:
            // rows without a detail also set it.
            any = true;
            details << c.value(0).toInt();
        }
    }
    if (!any) {
        node.setAttribute(QStringLiteral("Has"), QStringLiteral("0"));
        return;
    }
    bool has = false;
    // Also sets has, so each number added to a group turns the final Has attribute to "1".
    auto addChild = [&](QDomElement &parent, const QString &name, int value) {
        QDomElement child = doc.createElement(name);
        child.appendChild(doc.createTextNode(QString::number(value)));
        parent.appendChild(child);
        has = true;
    };
    QDomElement accountDetails = doc.createElement(QStringLiteral("AccountDetails"));
    node.appendChild(accountDetails);
    // Items the server never answered have no detail, so they are skipped.
    for (int id : details)
        if (id > 0)
            addChild(accountDetails, QStringLiteral("DetailID"), id);

    QDomElement packages = doc.createElement(QStringLiteral("InvalidPackageSet"));
    node.appendChild(packages);
    {
        // Several bill lines may carry the same package, which should be named once.
        DaoCursor c = openWith(QStringLiteral("select distinct intBuyPackageID as intPackageID from Sale_BillEntry where "
                                              "(intBillID=:intBillID) and (intBuyPackageID is not null)"),
                               {{QStringLiteral("intBillID"), billId}});
        while (c.next())
            addChild(packages, QStringLiteral("PackageID"), c.value(0).toInt());
    }
    QDomElement accounts = doc.createElement(QStringLiteral("InvalidAccountSet"));
    node.appendChild(accounts);
    {
        DaoCursor c = openWith(QStringLiteral("select a.intAccountID from Sale_PackageInnerItems a inner join Sale_BillEntry b "
                                              "on a.intSaleEntryID=b.intID where (b.intBillID=:intBillID) and "
                                              "(a.intAccountID is not null) order by a.intID"),
                               {{QStringLiteral("intBillID"), billId}});
        while (c.next())
            addChild(accounts, QStringLiteral("AccountID"), c.value(0).toInt());
    }
    // Items with no detail, account or package number leave the groups empty and Has at "0".
    node.setAttribute(QStringLiteral("Has"), has ? QStringLiteral("1") : QStringLiteral("0"));
}

QDomDocument Tdm_DAO::GetExtraAccountCateXml()
{
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Data"), QStringLiteral("utf-8"));
    // The rows are held in memory so that the cursor's scope ends before the XML is written; they
    // keep the vhrCode order.
    MemTable table;
    {
        DaoCursor c = openWith(QStringLiteral("select * from su_Card_ExtraAccountCate Order by vhrCode"), {});
        table.fillFromQuery(c.query(), true);
    }
    Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), table);
    return doc;
}

// The price comes from the first source that is not null: the extra account category's price for
// this price category, then the item's type 1 price in the same price category, then decOutPrice.
// With no category price, 80 in the price set and 100 as decOutPrice, the result is 80. The
// discount has no such fallback.
void Tdm_DAO::GetExtraAccountItemPrice(int priceCate, int extraAccountCateId, int itemId, double &price, double &discount)
{
    static const QString sql = QStringLiteral(
        "select ifnull(ifnull((select c.decPrice from Card_ExtraAccountCateItemPrice c where (c.intCEACID=@intExtraAccountCateID) "
        " and (c.intItemID=a.intID) and (c.intPriceCate=@intPriceCate) order by c.intID limit 1), "
        " (select s.decPrice from Item_PriceSet s where (s.intItemID=a.intID) and (s.intPriceCate=@intPriceCate) "
        " and (s.intPriceType=1) order by s.intID limit 1)), a.decOutPrice) as decPrice, "
        "(select c.decDiscount from Card_ExtraAccountCateItemPrice c where (c.intCEACID=@intExtraAccountCateID) "
        " and (c.intItemID=a.intID) and (c.intPriceCate=@intPriceCate) order by c.intID limit 1) as decDiscount "
        "from ProductItem a where (a.intID=@intItemID) and (a.bitIsStop=0)");
    DaoStatement &s = Statement(sql);
    SetParam(s, QStringLiteral("intItemID"), itemId);
    SetParam(s, QStringLiteral("intPriceCate"), priceCate);
    SetParam(s, QStringLiteral("intExtraAccountCateID"), extraAccountCateId);
    DaoCursor c = s.open();
    // An unknown or stopped item gives -1 for both values, which sets it apart from an item priced
    // at 0.
    if (!c.next()) {
        price = -1;
        discount = -1;
        return;
    }
    price = c.value(0).toDouble();
    // A category without a discount gives -1, while a stored 0 stays 0.
    discount = c.isNull(1) ? -1 : c.value(1).toDouble();
}

} // namespace quellix
