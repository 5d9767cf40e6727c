#pragma once

#include "ITransferCall.h"

#include "data_access/PickList.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// A product whose transfer prices are kept.
struct PricedProduct
{
    int id = 0;
    int globalItemId = 0;
    int cateId = 0;
    QString cateName, code, name, unit;
    double outPrice = 0, costPrice = 0;
};

// The transfer prices the chain keeps on the server: one common price per
// product and, per shop, an own price over it; a product without one
// inherits by the chain's mode. Every change goes to the server at once and
// its answer is read: a refusal leaves the price as it was.
class TransferPrices
{
public:
    TransferPrices(DbConnection &db, Tdm_DAO &dao, ITransferCall &call);

    void Load();
    int Mode() const { return m_mode; }
    static QString ModeText(int mode);
    const QList<QPair<int, QString>> &Shops() const { return m_shops; }
    const QList<PricedProduct> &Products() const { return m_products; }
    int GroupCount() const { return int((m_shops.size() + 4) / 5); }
    PickList ProductCategories();

    // The price set for (shop, product); nothing when none.
    std::optional<double> PriceOf(int shopId, int productId) const;
    // What a cell shows: the set price, else the inherited value preceded
    // by a carriage return (drawn grey), else nothing. Shop 0 is the common price.
    QString CellText(int shopId, const PricedProduct &product) const;
    // Sends the new price (nothing: remove it) and keeps it when the server
    // took it; raises "调拨单价数值有误" for a negative one, the server's
    // refusal, or the lost answer's text.
    void SetPrice(int shopId, const PricedProduct &product, std::optional<double> price, bool shopsFollowCommon);

private:
    static qint64 key(int shopId, int productId) { return (qint64(shopId) << 32) | quint32(productId); }

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    ITransferCall &m_call;
    int m_mode = 0;
    QList<QPair<int, QString>> m_shops;
    QList<PricedProduct> m_products;
    QHash<qint64, double> m_prices;
};

} // namespace quellix
