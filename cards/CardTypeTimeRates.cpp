/*
 * Translates time items between the server's ids and the shop's own while loading a card type's
 * count ratios, labelling items and sending them back. Load turns server ids into local ones,
 * ItemLabel shows those, and ServerItem goes the other way. An id below 1 stands for an item
 * without a local counterpart and passes through all three without a lookup.
 */
#include "CardTypeTimeRates.h"

#include "CardTypeServices.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// Both key lookups pass this number, so Load and ServerItem must keep using the same one to undo
// each other's translation.
constexpr int kItemTable = 46;

} // namespace

QList<OpenCardFundSplit::TimeRow> CardTypeTimeRates::Load(const CardTypeServices &services, int cardTypeId)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardTypeID"), QString::number(cardTypeId));
    const QDomDocument reply = services.Call(QStringLiteral("CardType_TimeItemTimeRateSet"), params,
                                             QStringLiteral("从服务端取得计次项目次数比数据失败："));
    MemTable rates;
    rates.addField(QStringLiteral("intItemID"), FieldType::Integer);
    rates.addField(QStringLiteral("decTime"), FieldType::Float);
    rates.addField(QStringLiteral("decMoney"), FieldType::Float);
    rates.open();
    const QDomElement set = Tvx_XMLTools::GetNodeByPath(reply.documentElement(), QStringLiteral("TimeRateSet/RecordSet"), false);
    // Without a record set the table stays empty and the caller gets no rows rather than an
    // exception.
    if (!set.isNull())
        Tvx_XMLTools::LoadDataSetFromXml(set, rates);
    QList<OpenCardFundSplit::TimeRow> rows;
    for (rates.first(); !rates.eof(); rates.next()) {
        OpenCardFundSplit::TimeRow r;
        const int serverItem = rates.value(QStringLiteral("intItemID")).toInt();
        // A row whose item has no local match is kept, so its count and money still reach the
        // split.
        r.ItemID = serverItem > 0 ? services.dao.LocalKeyOfGlobal(kItemTable, serverItem) : 0;
        r.RateTime = rates.value(QStringLiteral("decTime")).toDouble();
        r.RateMoney = rates.value(QStringLiteral("decMoney")).toDouble();
        rows << r;
    }
    return rows;
}

void CardTypeTimeRates::ItemLabel(DbConnection &db, int itemId, QString &code, QString &name)
{
    code.clear();
    name.clear();
    if (itemId < 1) {
        name = QStringLiteral("[本店无此项目]");
        return;
    }
    // An id that is positive but not found leaves code and name empty, unlike the fixed text for
    // ids below 1.
    QSqlQuery q = db.query(QStringLiteral("select vhrCode, vhrName, vhrGlobalCode from ProductItem where intID=?"), {itemId});
    if (!q.next())
        return;
    code = q.value(0).toString();
    name = (q.value(2).toString().isEmpty() ? QString() : QStringLiteral("(公)")) + q.value(1).toString();
}

int CardTypeTimeRates::ServerItem(const CardTypeServices &services, int itemId)
{
    if (itemId < 1)
        return itemId;
    // The stored mapping is asked first, so an upload happens just for an item that has no server
    // id yet.
    const int known = services.dao.GlobalKeyOfLocal(kItemTable, itemId);
    if (known > 0)
        return known;
    return services.server.UploadItem(itemId);
}

} // namespace quellix
