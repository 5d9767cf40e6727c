#pragma once

#include "items/BaseDataStore.h"
#include "items/ClientSvrItemCompareStore.h"
#include "items/ItemGainCalcModeStore.h"
#include "items/ItemOperateKindStore.h"
#include "items/ItemPriceStore.h"
#include "items/ItemSyncStore.h"
#include "items/PackageInnerItemsStore.h"
#include "items/PriceSyncStore.h"
#include "items/ProductItemListStore.h"
#include "items/ProductItemStore.h"
#include "items/SvrItemOperateStore.h"

#include <memory>

namespace quellix {

class DbConnection;
class ICommonRemoteCall;
class IItemServerLink;
class IRunContext;
class IProductStock;
class IUploadQueue;
class TDM_BaseData;
class Tdm_DAO;

// The stores the item screens work with, made on the program's connection.
// Start-up hands the screens one, so they reach the database only through a
// store and never hold the connection themselves.
class ItemStores
{
public:
    explicit ItemStores(DbConnection &db) : m_db(db) {}

    // The code trees (departments, jobs, item and product categories).
    std::unique_ptr<BaseDataStore> CodeTree(IUploadQueue &uploads) const;
    std::unique_ptr<ItemOperateKindStore> OperateKinds(Tdm_DAO &dao) const;
    std::unique_ptr<ItemGainCalcModeStore> GainCalcModes(Tdm_DAO &dao) const;
    std::unique_ptr<ClientSvrItemCompareStore> ServerCompare() const;
    std::unique_ptr<ItemSyncStore> ItemSync(IUploadQueue &uploads, IItemServerLink *server) const;
    std::unique_ptr<ItemPriceStore> Prices(IUploadQueue &uploads, IRunContext *runParams) const;
    std::unique_ptr<PriceSyncStore> PriceSync(Tdm_DAO &dao, IUploadQueue &uploads, IItemServerLink *server) const;
    std::unique_ptr<PackageInnerItemsStore> PackageInnerItems(Tdm_DAO &dao, IUploadQueue &uploads, IItemServerLink *server,
                                                              ICommonRemoteCall &remote) const;
    std::unique_ptr<ProductItemStore> Item(TDM_BaseData &baseData, IItemServerLink *server) const;
    std::unique_ptr<SvrItemOperateStore> ServerSteps() const;
    std::unique_ptr<ProductItemListStore> ItemList(TDM_BaseData &baseData, IItemServerLink *server,
                                                   IProductStock &stock) const;

private:
    DbConnection &m_db;
};

} // namespace quellix
