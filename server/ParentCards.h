#pragma once

#include "CardLedger.h"
#include "CardNumbers.h"
#include "ChainScope.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {

// The master card a card is bound to: one in use, named by its id or, when
// the id is not given, by its number, which comes with its key
// (CardNumbers::key, made by the caller before the store's lock).
struct ParentCards
{
    static qint64 find(const QSqlDatabase &db, qint64 id, const QString &number, const QString &key)
    {
        if (id <= 0) {
            if (key.isEmpty())
                throw CardLedger::Refusal{QStringLiteral("尚未指定主卡卡号")};
            // A number names the card of the caller's own chain.
            QSqlQuery q = MemberServiceData::exec(
                db, QStringLiteral("SELECT ID FROM SvrCards WHERE ") + CardNumbers::namedBy() + QStringLiteral(" AND ShopID")
                        + ChainScope::callerShopsSql(),
                {key});
            if (!q.next())
                throw CardLedger::Refusal{QStringLiteral("主卡不存在: ") + CardNumbers::written(number)};
            id = q.value(0).toLongLong();
        }
        return CardLedger::card(db, id).id;
    }
};

} // namespace quellix
