#include "ItemStores.h"

namespace quellix {

std::unique_ptr<BaseDataStore> ItemStores::CodeTree(IUploadQueue &uploads) const
{
    return std::make_unique<BaseDataStore>(m_db, uploads);
}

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

std::unique_ptr<ItemSyncStore> ItemStores::ItemSync(IUploadQueue &uploads, ItemSyncStore::AddGlobalKeyCorr addGlobalKeyCorr) const
{
    return std::make_unique<ItemSyncStore>(m_db, uploads, std::move(addGlobalKeyCorr));
}

std::unique_ptr<ItemPriceStore> ItemStores::Prices(IUploadQueue &uploads, ItemPriceStore::GetRunParam getRunParam,
                                                   ItemPriceStore::SetRunParam setRunParam) const
{
    return std::make_unique<ItemPriceStore>(m_db, uploads, std::move(getRunParam), std::move(setRunParam));
}

std::unique_ptr<PriceSyncStore> ItemStores::PriceSync(Tdm_DAO &dao, IUploadQueue &uploads,
                                                      PriceSyncStore::QueueItem queueItem) const
{
    return std::make_unique<PriceSyncStore>(m_db, dao, uploads, std::move(queueItem));
}

std::unique_ptr<PackageInnerItemsStore> ItemStores::PackageInnerItems(Tdm_DAO &dao, IUploadQueue &uploads,
                                                                      PackageInnerItemsStore::QueueItem queueItem,
                                                                      PackageInnerItemsStore::RemoteCall remoteCall) const
{
    return std::make_unique<PackageInnerItemsStore>(m_db, dao, uploads, std::move(queueItem), std::move(remoteCall));
}

std::unique_ptr<ProductItemStore> ItemStores::Item(TDM_BaseData &baseData, ProductItemStore::QueueItem queueItem) const
{
    return std::make_unique<ProductItemStore>(m_db, baseData, std::move(queueItem));
}

std::unique_ptr<SvrItemOperateStore> ItemStores::ServerSteps() const
{
    return std::make_unique<SvrItemOperateStore>(m_db);
}

std::unique_ptr<ProductItemListStore> ItemStores::ItemList(TDM_BaseData &baseData, ProductItemListStore::QueueItem queueItem,
                                                           IProductStock *stock) const
{
    return std::make_unique<ProductItemListStore>(m_db, baseData, std::move(queueItem), stock);
}

} // namespace quellix
