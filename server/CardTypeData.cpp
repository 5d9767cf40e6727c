/*
 * Gives the card-type verbs their way into the store and their shared checks. The verbs that write
 * go through run, which makes the extra table and columns inside the ledger's transaction before
 * the work; those that read have them made beforehand, as the ledger's read takes no lock. A verb
 * that changes a type compares typeShop with shopOf and throws a CardLedger::Refusal when they
 * differ.
 */
#include "CardTypeData.h"

#include "ChainScope.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopDataHooks.h"
#include "StandInServer.h"

#include <QSqlQuery>

namespace quellix {

namespace {

void ensureCardTypeTables(const QSqlDatabase &db)
{
    MemberServiceData::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrCardTypeTimeItems (ID INTEGER PRIMARY KEY"
                                               " AUTOINCREMENT, CardTypeID INTEGER, ItemID INTEGER, Time REAL,"
                                               " Money REAL, DefaultTime REAL)"));
    // Rows already in SvrCardTypes take these defaults when a column is added, so an older type
    // counts as IsWithdrawal 1.
    static const char *const columns[] = {"OpenCardPresentCent REAL DEFAULT 0", "IsWithdrawal INTEGER DEFAULT 1"};
    for (const char *column : columns)
        MemberServiceData::ensureColumn(db, "SvrCardTypes", column);
}

} // namespace

QString CardTypeData::run(const SoapCall &call, const std::function<QString(const QSqlDatabase &db)> &work)
{
    return CardLedger::run(call, [&](const QSqlDatabase &db) {
        ensureCardTypeTables(db);
        return work(db);
    });
}

QString CardTypeData::read(const SoapCall &call, const std::function<QString(const QSqlDatabase &db)> &work)
{
    // The member services' tables (the card types' among them) first.
    MemberServiceData::open(call).ensureOnce("CardTypeData", ensureCardTypeTables);
    return CardLedger::read(call, work);
}

qint64 CardTypeData::shopOf(const SoapCall &call)
{
    return ChainScope::actingShop(call, call.arg(QStringLiteral("nShopID")).toLongLong());
}

QList<CardTypeData::Record> CardTypeData::records(const QDomElement &recordSet)
{
    bool ok = true;
    QList<Record> out = MemberServiceData::readRecordSet(recordSet, &ok);
    if (!ok)
        throw CardLedger::Refusal{QStringLiteral("数据格式有误")};
    return out;
}

qint64 CardTypeData::typeShop(const QSqlDatabase &db, qint64 cardTypeId)
{
    QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ShopID FROM SvrCardTypes WHERE ID=?"), {cardTypeId});
    if (!q.next())
        throw CardLedger::Refusal{QStringLiteral("卡类型不存在")};
    // Checked after the row is found, so an unknown type gets its own refusal. Callers that need
    // only these checks drop the returned shop.
    ChainScope::requireOwn(db, ChainScope::Kind::CardType, cardTypeId);
    return q.value(0).toLongLong();
}

// Text that is not wholly a number, such as "12a", also gives 0 and is not refused.
double CardTypeData::number(const Record &r, const char *name)
{
    return r.value(QString::fromLatin1(name)).trimmed().toDouble();
}

} // namespace quellix
