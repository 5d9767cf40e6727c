// shop_cardextraaccountcate_getset / _update: the extra card-account
// categories a shop defines. A shop sees its own categories, the ones the
// other shops of its chain share ("公共种类") and the ones the server's
// operator keeps for every chain (shop 0); it may change only its own, and
// no shop changes the operator's. A new category gets the next two-digit
// code of its chain after the reserved ones the shop names.
#include "CardLedger.h"
#include "CardTypeData.h"
#include "ChainScope.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "StandInServer.h"
#include "core/tools/InputLimits.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quellix {
namespace {
namespace file_shop_cardextraaccountcate {

using L = CardLedger;
using D = MemberServiceData;
using R = CardTypeData::Record;

// The ledger keeps only code and name of a category; the rest is added here.
void ensureExtraAccountCateColumns(const QSqlDatabase &db)
{
    // The names already in the table decide what is added, so a second run changes nothing and
    // update can call this on each request.
    const QSqlRecord have = db.record(QStringLiteral("SvrExtraAccountCates"));
    // Rows made before a column existed take its default: shop 0 and zero flags. The two life
    // limits have no default and stay NULL.
    const QList<QPair<const char *, const char *>> columns{
        {"ShopID", "INTEGER DEFAULT 0"},     {"LifeLimitDays", "INTEGER"},      {"LifeLimitDate", "TEXT"},
        {"FundOnceOnly", "INTEGER DEFAULT 0"}, {"IsGlobal", "INTEGER DEFAULT 0"}, {"Status", "INTEGER DEFAULT 0"}};
    for (const auto &c : columns)
        if (have.indexOf(QLatin1String(c.first)) < 0)
            D::exec(db, QStringLiteral("ALTER TABLE SvrExtraAccountCates ADD COLUMN %1 %2")
                            .arg(QLatin1String(c.first), QLatin1String(c.second)));
}

// Lists what the calling shop may see, with one flag per row telling whether it may change it. The
// columns are seen to before the read begins, because the SELECT names them and would fail on a
// table without them.
QString getSet(const SoapCall &call, const QString &)
{
    // The ledger's tables first: the categories' table is one of them.
    call.server->store().ensureOnce("ExtraAccountCateColumns", [](const QSqlDatabase &db) {
        MemberServiceData::ensureTables(db);
        CardLedger::ensureTables(db);
        // Needs the table to exist: for a missing one db.record() is empty, so each column would
        // look absent and ALTER TABLE would fail.
        ensureExtraAccountCateColumns(db);
    });
    return CardTypeData::read(call, [&](const QSqlDatabase &db) {
        const qint64 shop = CardTypeData::shopOf(call);
        // The shop is bound three times: twice for intCanModify, once for the row filter. For shop
        // 7, its own row gives 1, a row of shop 0 gives 0, and a global row of shop 9 in the same
        // chain is listed with 0. A caller with shop 0 gets 0 on each row.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT ID AS intID, Code AS vhrCode, Name AS vhrName, LifeLimitDays AS"
                                                 " intLifeLimitDays, LifeLimitDate AS dtmLifeLimitDate, ifnull(FundOnceOnly, 0) AS"
                                                 " intFundOnceOnly, ifnull(IsGlobal, 0) AS intIsGlobal, ifnull(Status, 0) AS"
                                                 " intStatus, iif(?<>0 AND ifnull(ShopID, 0)=?, 1, 0) AS intCanModify"
                                                 " FROM SvrExtraAccountCates WHERE ifnull(ShopID, 0) IN (0, ?)"
                                                 " OR (IsGlobal<>0 AND ShopID") + ChainScope::callerShopsSql()
                                  + QStringLiteral(") ORDER BY Code"),
                              {shop, shop, shop});
        QDomDocument doc = L::okDocument();
        doc.documentElement().setAttribute(QStringLiteral("CanSetCateGlobal"), 1);
        D::appendRecordSet(doc.documentElement(), q);
        return L::text(doc);
    });
}

// An absent field and an empty one both give an invalid QVariant, which is bound as NULL and reads
// as 0 through toInt() or toLongLong().
QVariant cell(const R &r, const char *name)
{
    const QString key = QString::fromLatin1(name);
    return r.contains(key) && !r.value(key).isEmpty() ? QVariant(r.value(key)) : QVariant();
}

// Saves one category: a positive intID edits that row, anything else inserts a new one. Both ways
// answer with the row's ID and its stored code.
QString update(const SoapCall &call, const QString &args)
{
    return CardTypeData::run(call, [&](const QSqlDatabase &db) {
        ensureExtraAccountCateColumns(db);
        const qint64 shop = CardTypeData::shopOf(call);
        QDomDocument data;
        if (!InputLimits::setContent(data, L::param(args, "Record")))
            throw L::Refusal{QStringLiteral("数据格式有误")};
        const QList<R> records = CardTypeData::records(data.documentElement().firstChildElement(QStringLiteral("RecordSet")));
        // Only the first record is saved, and first() must not be called on an empty list.
        if (records.isEmpty())
            throw L::Refusal{QStringLiteral("数据格式有误")};
        const R &r = records.first();
        const QString name = r.value(QStringLiteral("vhrName")).trimmed();
        if (name.isEmpty())
            throw L::Refusal{QStringLiteral("尚未设置账户种类的名称")};
        // Keeps the date part alone: "2025-03-31 00:00:00" becomes "2025-03-31". An empty date is
        // stored as NULL.
        const QString lifeLimitDate = r.value(QStringLiteral("dtmLifeLimitDate")).left(10);
        // The order must match the column lists of both the UPDATE and the INSERT below, which
        // append their own values at the end. A field the caller leaves out is written as NULL or
        // 0, in an edit too, so an edit has to send the whole record.
        const QVariantList values{name,
                                  cell(r, "intLifeLimitDays"),
                                  lifeLimitDate.isEmpty() ? QVariant() : QVariant(lifeLimitDate),
                                  cell(r, "intFundOnceOnly").toInt(),
                                  cell(r, "intIsGlobal").toInt(),
                                  cell(r, "intStatus").toInt()};
        qint64 id = cell(r, "intID").toLongLong();
        QString code = r.value(QStringLiteral("vhrCode"));
        if (id > 0) {
            QSqlQuery owner = D::exec(db, QStringLiteral("SELECT ifnull(ShopID, 0), Code FROM SvrExtraAccountCates WHERE ID=?"), {id});
            if (!owner.next())
                throw L::Refusal{QStringLiteral("账户种类不存在")};
            // Without the test for shop <= 0, a caller with shop 0 would match the operator's rows
            // and could edit them.
            if (shop <= 0 || owner.value(0).toLongLong() != shop)
                throw L::Refusal{QStringLiteral("本账户种类不能被修改")};
            // An edit keeps the code the row already has, whatever the record sent.
            code = owner.value(1).toString();
            D::exec(db, QStringLiteral("UPDATE SvrExtraAccountCates SET Name=?, LifeLimitDays=?, LifeLimitDate=?, FundOnceOnly=?,"
                                       " IsGlobal=?, Status=? WHERE ID=?"),
                    values + QVariantList{id});
        } else {
            // Codes after the reserved ones, two digits while they last.
            // A shop without a number of its own would make a row of shop 0,
            // which is the operator's.
            if (shop <= 0)
                throw L::Refusal{ChainScope::otherShopText()};
            const int reserved = int(L::paramInt(args, "ReserveCateCount"));
            // Counts the operator's rows and those of the whole chain, shared or not, so a new
            // code differs from ones this shop cannot see.
            QSqlQuery top = D::exec(db, QStringLiteral("SELECT max(CAST(Code AS INTEGER)) FROM SvrExtraAccountCates WHERE"
                                                       " ifnull(ShopID, 0)=0 OR ShopID") + ChainScope::callerShopsSql());
            // With 10 reserved and a highest code of 14 the next is 15; with no rows max() is
            // NULL, read as 0, and the next is 11.
            const int next = std::max(reserved, top.next() ? top.value(0).toInt() : 0) + 1;
            // Two is the least width, not a limit: 7 gives "07", 100 gives "100".
            code = QStringLiteral("%1").arg(next, 2, 10, QLatin1Char('0'));
            id = D::exec(db, QStringLiteral("INSERT INTO SvrExtraAccountCates (Name, LifeLimitDays, LifeLimitDate, FundOnceOnly,"
                                            " IsGlobal, Status, Code, ShopID) VALUES (?,?,?,?,?,?,?,?)"),
                         values + QVariantList{code, shop})
                     .lastInsertId()
                     .toLongLong();
        }
        QDomDocument doc = L::okDocument();
        doc.documentElement().setAttribute(QStringLiteral("ID"), QString::number(id));
        doc.documentElement().setAttribute(QStringLiteral("Code"), code);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration getSetVerb("shop_cardextraaccountcate_getset", getSet, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration updateVerb("shop_cardextraaccountcate_update", update);

} // namespace file_shop_cardextraaccountcate
} // namespace
} // namespace quellix
