#pragma once

#include <QDomElement>
#include <QSqlDatabase>

namespace quellix {

// The uses-for-money rates of the time items of a card's type
// (intItemID, decTime, decMoney), as the balance screens read them.
class CardTimeRates
{
public:
    CardTimeRates() = delete;
    static void appendRateSet(const QSqlDatabase &db, QDomElement parent, qint64 cardId);
};

} // namespace quellix
