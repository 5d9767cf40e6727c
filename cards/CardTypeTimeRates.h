#pragma once

#include "OpenCardFundSplit.h"

#include <QList>
#include <QString>

namespace quellix {

struct CardTypeServices;
class DbConnection;

// The card type's time items with their count ratio, as the deposit split
// starts from them, and how the shop names an item in that split.
class CardTypeTimeRates
{
public:
    // One row per time item of the card type, its item converted to the
    // local one (0 when this shop lacks it). Raises
    // "从服务端取得计次项目次数比数据失败：" with the cause.
    static QList<OpenCardFundSplit::TimeRow> Load(const CardTypeServices &services, int cardTypeId);
    // The code and name shown for a local item: "[本店无此项目]" below 1;
    // a head shop's item carries "(公)" before its name.
    static void ItemLabel(DbConnection &db, int itemId, QString &code, QString &name);
    // The server's id of a local item, uploading one the server lacks.
    static int ServerItem(const CardTypeServices &services, int itemId);
};

} // namespace quellix
