/*
 * Builds the stores for the item screens, passing the one connection held here to each of them. A
 * method makes a new store on every call and hands it over as a unique_ptr, so the caller owns it
 * and two calls share no loaded state. Whatever else a store needs is supplied by the caller and
 * passed on unchecked.
 */
#include "ItemStores.h"

namespace quellix {

std::unique_ptr<BaseDataStore> ItemStores::CodeTree(IUploadQueue &uploads) const
{
    return std::make_unique<BaseDataStore>(m_db, uploads);
}

// The store keeps a reference to dao, so dao has to outlive it; the same holds for GainCalcModes.
std::unique_ptr<ItemOperateKindStore> ItemStores::OperateKinds(Tdm_DAO &dao) const
{
    return std::make_unique<ItemOperateKindStore>(m_db, dao);
}

std::unique_ptr<ItemGainCalcModeStore> ItemStores::GainCalcModes(Tdm_DAO &dao) const
{
    return std::make_unique<ItemGainCalcModeStore>(m_db, dao);
}

std::unique_ptr<ClientSvrItemCompareStore> ItemStores::ServerCompare() const
{
    return std::make_unique<ClientSvrItemCompareStore>(m_db);
}

std::unique_ptr<ItemSyncStore> ItemStores::ItemSync(IUploadQueue &uploads, IItemServerLink *server) const
{
    return std::make_unique<ItemSyncStore>(m_db, uploads, server);
}

// A null runParams is allowed and leaves the category names at their defaults. The new store
// stands on category 1 with no prices loaded and uploading off, so OpenCategory has to be called
// before prices are read.
std::unique_ptr<ItemPriceStore> ItemStores::Prices(IUploadQueue &uploads, IRunContext *runParams) const
{
    return std::make_unique<ItemPriceStore>(m_db, uploads, runParams);
}

std::unique_ptr<PriceSyncStore> ItemStores::PriceSync(Tdm_DAO &dao, IUploadQueue &uploads, IItemServerLink *server) const
{
    return std::make_unique<PriceSyncStore>(m_db, dao, uploads, server);
}

std::unique_ptr<PackageInnerItemsStore> ItemStores::PackageInnerItems(Tdm_DAO &dao, IUploadQueue &uploads,
                                                                      IItemServerLink *server,
                                                                      ICommonRemoteCall &remote) const
{
    return std::make_unique<PackageInnerItemsStore>(m_db, dao, uploads, server, remote);
}

std::unique_ptr<ProductItemStore> ItemStores::Item(TDM_BaseData &baseData, IItemServerLink *server) const
{
    return std::make_unique<ProductItemStore>(m_db, baseData, server);
}

std::unique_ptr<SvrItemOperateStore> ItemStores::ServerSteps() const
{
    return std::make_unique<SvrItemOperateStore>(m_db);
}

// The stock is a reference and must exist, while the server link is a pointer handed on as it
// comes, null included.
std::unique_ptr<ProductItemListStore> ItemStores::ItemList(TDM_BaseData &baseData, IItemServerLink *server,
                                                           IProductStock &stock) const
{
    return std::make_unique<ProductItemListStore>(m_db, baseData, server, stock);
}

} // namespace quellix
