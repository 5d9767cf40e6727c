// The card types of WSMemberCardType. A shop sees its own types and those
// other shops share; a code is unique in its shop, and a
// card type that cards use cannot be deleted (it can be stopped; stopping a
// stopped type runs it again). The checks of a same code or name answer
// true when no other type has it.
#include "CardTypeData.h"
#include "ChainScope.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"

namespace quellix {
namespace {
namespace file_WSMemberCardType_CardTypes {

using D = MemberServiceData;

// The card-type record as the services send it.
const QString kTypeColumns = QStringLiteral(
    "SELECT ID, ShopID, Code, Name, SaleType, TimeMoney, TimeRate, Discount, JFRate, ShowNO, Remark, IsStop,"
    " BaseValue, IsGlobal, LifeDays, GainMoneyRote, AccountMinimumMoney, ServiceChargeCycle, ServiceChargePrice,"
    " AddCentToParentCard, DeductSChargeMode, CanFundAgain AS intCanFundAgain FROM SvrCardTypes");

const char *const kTypeFields[] = {"ShopID",       "Code",        "Name",          "SaleType",           "TimeMoney",
                                   "TimeRate",     "Discount",    "JFRate",        "ShowNO",             "Remark",
                                   "IsStop",       "BaseValue",   "IsGlobal",      "LifeDays",           "GainMoneyRote",
                                   "AccountMinimumMoney",         "ServiceChargeCycle", "ServiceChargePrice",
                                   "AddCentToParentCard",         "DeductSChargeMode"};

// The shop the call acts for: the session's own, which `shopid` may name.
qint64 ownShop(const SoapCall &call)
{
    return ChainScope::actingShop(call, call.argInt(QStringLiteral("shopid")));
}

QString typeRows(const SoapCall &call, const QString &where, const QVariantList &values)
{
    return D::rows(call, kTypeColumns + where, values);
}

qint64 saveType(const SoapCall &call, bool insert)
{
    const QHash<QString, QString> t = D::readRecord(call.arg(QStringLiteral("membercardtypexml")));
    // A type is made by, and belongs to, the shop the session is.
    qint64 shopId = ChainScope::actingShop(call, t.value(QStringLiteral("ShopID")).toLongLong());
    const int id = insert ? 0 : t.value(QStringLiteral("ID")).toInt();
    const QString code = t.value(QStringLiteral("Code")).trimmed();
    if (code.isEmpty())
        throw SoapFaultError(QStringLiteral("卡类型编号不能为空"));
    if (!insert) {
        // A type stays with the shop that made it, and only that shop changes
        // it: not another shop of the chain, whatever number it sends.
        const int owner = D::scalar(call, QStringLiteral("SELECT ifnull(MAX(ShopID), 0) FROM SvrCardTypes WHERE ID=?"), {id});
        if (shopId <= 0 || owner != shopId)
            throw SoapFaultError(QStringLiteral("该卡类型不是本店卡类型"));
    }
    if (D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrCardTypes WHERE ShopID=? AND Code=? AND ID<>?"),
              {shopId, code, id})
        > 0)
        throw SoapFaultError(QStringLiteral("卡类型编号已经存在: ") + code);
    QStringList names;
    QVariantList values;
    for (const char *f : kTypeFields) {
        const QString v = t.value(QString::fromLatin1(f));
        names << QString::fromLatin1(f);
        // An empty number is kept empty, not as 0.
        values << (v.isEmpty() && qstrcmp(f, "Code") != 0 && qstrcmp(f, "Name") != 0 && qstrcmp(f, "Remark") != 0
                       ? QVariant()
                       : QVariant(v));
    }
    names << QStringLiteral("CanFundAgain");
    values << t.value(QStringLiteral("intCanFundAgain"), QStringLiteral("1")).toInt();
    values[names.indexOf(QStringLiteral("SaleType"))] = t.value(QStringLiteral("SaleType"), QStringLiteral("1")).toInt();
    values[names.indexOf(QStringLiteral("IsStop"))] = t.value(QStringLiteral("IsStop")).toInt();
    values[names.indexOf(QStringLiteral("ShopID"))] = shopId;
    // The display order is a number in every reply: a type saved without one is 0.
    values[names.indexOf(QStringLiteral("ShowNO"))] = t.value(QStringLiteral("ShowNO")).toInt();
    return D::open(call).withDatabase([&](const QSqlDatabase &db) -> qint64 {
        if (insert)
            return D::exec(db,
                           QStringLiteral("INSERT INTO SvrCardTypes (") + names.join(QLatin1Char(','))
                               + QStringLiteral(") VALUES (") + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))
                               + QLatin1Char(')'),
                           values)
                .lastInsertId()
                .toLongLong();
        values << id;
        return D::exec(db, QStringLiteral("UPDATE SvrCardTypes SET ") + names.join(QStringLiteral("=?,")) + QStringLiteral("=? WHERE ID=?"),
                       values)
                       .numRowsAffected()
                > 0
            ? id
            : 0;
    });
}

SoapResult getMemberCardTypeMaxCode(const SoapCall &call)
{
    const int length = int(call.argInt(QStringLiteral("codelength")));
    const int next = D::scalar(call,
                           QStringLiteral("SELECT ifnull(MAX(CAST(Code AS INTEGER)), 0) + 1 FROM SvrCardTypes WHERE ShopID=?"
                                          " AND length(Code)=? AND Code NOT GLOB '*[^0-9]*'"),
                           {ownShop(call), length});
    return SoapResult::text(QString::number(next).rightJustified(length, QLatin1Char('0')));
}

bool changeType(const SoapCall &call, const QString &sql)
{
    const qint64 shop = ownShop(call);
    return D::open(call).withDatabase([&](const QSqlDatabase &db) {
        return D::exec(db, sql, {shop, call.argInt(QStringLiteral("id"))}).numRowsAffected() > 0;
    });
}

SoapResult deleteMemberCardType(const SoapCall &call)
{
    if (D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrCards WHERE CardTypeID=?"), {call.argInt(QStringLiteral("id"))}) > 0)
        return SoapResult::boolean(false);
    return SoapResult::boolean(changeType(call, QStringLiteral("DELETE FROM SvrCardTypes WHERE ShopID=? AND ID=?")));
}

SoapResult checkSame(const SoapCall &call, const char *column)
{
    return SoapResult::boolean(
        D::scalar(call,
              QStringLiteral("SELECT COUNT(*) FROM SvrCardTypes WHERE ShopID=? AND ID<>? AND ") + QLatin1String(column)
                  + QStringLiteral("=?"),
              {ownShop(call), call.argInt(QStringLiteral("id")), call.arg(QStringLiteral("code"))})
        == 0);
}

const SoapOperationRegistry::Registration r1("WSMemberCardType", "GetMemberCardTypeXMLString", [](const SoapCall &c) {
    return SoapResult::text(typeRows(c, QStringLiteral(" WHERE (ShopID=? OR (IsGlobal=1 AND ShopID") + ChainScope::callerShopsSql() + QStringLiteral(")) AND ID=?"),
                                     {ownShop(c), c.argInt(QStringLiteral("id"))}));
}, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r2("WSMemberCardType", "GetMemberCardTypeListXMLString", [](const SoapCall &c) {
    ShopSession::requireLogin(c);
    // A shop may use its own types and the types other shops of the chain share.
    return SoapResult::text(typeRows(c, QStringLiteral(" WHERE ShopID=? OR (IsGlobal=1 AND ShopID") + ChainScope::callerShopsSql() + QStringLiteral(") ORDER BY ID"), {ownShop(c)}));
}, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r3("WSMemberCardType", "GetMemberCardTypeMaxCode", getMemberCardTypeMaxCode,
                                             SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r4("WSMemberCardType", "InsertMemberCardTypeR", [](const SoapCall &c) {
    return SoapResult::text(QString::number(saveType(c, true)));
});
const SoapOperationRegistry::Registration r5("WSMemberCardType", "UpdateMemberCardType",
                                             [](const SoapCall &c) { return SoapResult::boolean(saveType(c, false) > 0); });
const SoapOperationRegistry::Registration r6("WSMemberCardType", "DeleteMemberCardType", deleteMemberCardType);
const SoapOperationRegistry::Registration r7("WSMemberCardType", "StopMemberCardType", [](const SoapCall &c) {
    return SoapResult::boolean(changeType(c, QStringLiteral("UPDATE SvrCardTypes SET IsStop=1-ifnull(IsStop, 0) WHERE ShopID=? AND ID=?")));
});
const SoapOperationRegistry::Registration r8("WSMemberCardType", "CheckMemberCardTypeSameCode",
                                             [](const SoapCall &c) { return checkSame(c, "Code"); }, SoapOperationRegistry::Reads{});
// The service carries the name in its parameter "code".
const SoapOperationRegistry::Registration r9("WSMemberCardType", "CheckMemberCardTypeSameName",
                                             [](const SoapCall &c) { return checkSame(c, "Name"); }, SoapOperationRegistry::Reads{});

} // namespace file_WSMemberCardType_CardTypes
} // namespace
} // namespace quellix
