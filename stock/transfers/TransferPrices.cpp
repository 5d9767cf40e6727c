/*
 * Keeps the server's transfer prices per shop and product in memory next to the local product
 * list, and works out what a price cell shows. Load fills the mode, shops, prices and products;
 * PriceOf and CellText answer from that state without calling the server. SetPrice sends a change
 * to the server first and copies it into the price map only once the reply has passed. Shop id 0
 * carries the common price, which a shop without its own price falls back to.
 */
#include "TransferPrices.h"

#include "TransferReply.h"

#include "core/sys/DbConnection.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

namespace quellix {

TransferPrices::TransferPrices(DbConnection &db, Tdm_DAO &dao, ITransferCall &call) : m_db(db), m_dao(dao), m_call(call) {}

QString TransferPrices::ModeText(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("调拨单价继承自: 销售单价");
    case 2:
        return QStringLiteral("调拨单价继承自: 成本单价");
    // A mode attribute that is not a number becomes 0 in Load and lands here; CellText treats such
    // modes the same way and inherits nothing.
    default:
        return QStringLiteral("调拨单价继承自: 不继承");
    }
}

PickList TransferPrices::ProductCategories()
{
    PickList list;
    m_dao.GetProductCategoryList(list);
    return list;
}

void TransferPrices::Load()
{
    const QDomDocument reply = m_call.Call(QStringLiteral("store_getproductallotpricedata"), QString(),
                                           TransferWait::behind(QStringLiteral("从服务端请求产品调拨价格数据"), 2,
                                                                QStringLiteral("操作被人为中断")));
    // Comes before the first assignment, so a reply that raises here leaves the previously loaded
    // data whole.
    TransferReply::Require(reply);
    m_mode = TransferReply::RootAttribute(reply, QStringLiteral("AllotPriceInheritedMode")).toInt();
    m_shops.clear();
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("ShopSet/RecordSet")))
        m_shops.append({r.value(QStringLiteral("intShopID")).toString().toInt(), r.value(QStringLiteral("vhrShopName")).toString()});
    m_prices.clear();
    for (const auto &r : TransferReply::Records(reply, QStringLiteral("PriceSet/RecordSet"))) {
        // The server names products by global id while the map is keyed by local id. A price whose
        // product has no local row is dropped.
        const int global = r.value(QStringLiteral("intItemID")).toString().toInt();
        const int local = global > 0 ? m_dao.LocalKeyOfGlobal(TransferReply::kProductKeyTable, global) : 0;
        if (local > 0)
            m_prices.insert(key(r.value(QStringLiteral("intShopID")).toString().toInt(), local),
                            r.value(QStringLiteral("decPrice")).toString().toDouble());
    }
    m_products.clear();
    // The left joins keep products without a category or unit, with empty text in those fields.
    QSqlQuery q = m_db.query(QStringLiteral(
        "select a.intID, ifnull(a.intProItemType, 0), ifnull(c.vhrName, ''), a.vhrCode, a.vhrName, ifnull(u.vhrName, ''),"
        " ifnull(a.decOutPrice, 0), ifnull(a.decCost, 0) from ProductItem a left join BaseData c on c.intID=a.intProItemType"
        " left join BaseData u on u.intID=a.intUnit where a.intDataType=1 and a.bitIsStop=0 and ifnull(trim(a.vhrGlobalCode), '')<>''"
        " order by a.vhrCode"));
    while (q.next()) {
        PricedProduct p;
        p.id = q.value(0).toInt();
        p.cateId = q.value(1).toInt();
        p.cateName = q.value(2).toString();
        p.code = q.value(3).toString();
        p.name = q.value(4).toString();
        p.unit = q.value(5).toString();
        p.outPrice = q.value(6).toDouble();
        p.costPrice = q.value(7).toDouble();
        m_products.append(p);
    }
}

// An empty result means no price is set; a stored 0 is a real price.
std::optional<double> TransferPrices::PriceOf(int shopId, int productId) const
{
    const auto it = m_prices.constFind(key(shopId, productId));
    return it == m_prices.constEnd() ? std::nullopt : std::optional<double>(*it);
}

// Looks for the shop's own price, then the common one, then the product's price named by the mode.
// A leading carriage return marks an inherited value: with a common price of 10 and none for shop
// 3, shop 3 gets "\r" plus the text of 10, while shop 0 gets the plain text.
QString TransferPrices::CellText(int shopId, const PricedProduct &product) const
{
    if (const auto own = PriceOf(shopId, product.id))
        return TransferReply::Text(*own);
    const QString inherited = QStringLiteral("\r");
    if (shopId != 0)
        if (const auto common = PriceOf(0, product.id))
            return inherited + TransferReply::Text(*common);
    switch (m_mode) {
    case 1:
        return inherited + TransferReply::Text(product.outPrice);
    case 2:
        return inherited + TransferReply::Text(product.costPrice);
    default:
        return QString();
    }
}

void TransferPrices::SetPrice(int shopId, const PricedProduct &product, std::optional<double> price, bool shopsFollowCommon)
{
    // An absent price travels as -1, so a negative price must not get through as if it were a
    // removal.
    if (price && *price < 0)
        throw Exception(QStringLiteral("调拨单价数值有误"));
    const int global = m_dao.GlobalKeyOfLocal(TransferReply::kProductKeyTable, product.id);
    QDomDocument reply;
    try {
        reply = m_call.Call(QStringLiteral("store_setproductallotprice"),
                            TransferReply::Params({{QStringLiteral("ShopID"), QString::number(shopId)},
                                                   {QStringLiteral("ItemID"), QString::number(global)},
                                                   {QStringLiteral("Price"), price ? TransferReply::Number(*price) : QStringLiteral("-1")},
                                                   {QStringLiteral("ClearShopAllotPriceAfterAllotPriceChanged"),
                                                    shopsFollowCommon ? QStringLiteral("1") : QStringLiteral("0")}}),
                            TransferWait::none());
    } catch (const TransferNoAnswer &e) {
        // The server may have stored the price before the answer was lost, so the map stays as it
        // was.
        throw Exception(QStringLiteral("服务端没有答复(%1)，调拨单价可能没有保存，请重新打开本窗口查看").arg(e.message()));
    }
    // The price the screen shows is the one the server keeps.
    TransferReply::Require(reply, QStringLiteral("调拨单价设置失败："));
    if (price)
        m_prices.insert(key(shopId, product.id), *price);
    else
        m_prices.remove(key(shopId, product.id));
    // Mirrors the clearing requested from the server. If shop 3 had 12 and the common price
    // becomes 10, its entry goes and its cell shows the inherited 10.
    if (shopId == 0 && shopsFollowCommon)
        for (const auto &shop : std::as_const(m_shops))
            if (shop.first != 0)
                m_prices.remove(key(shop.first, product.id));
}

} // namespace quellix
