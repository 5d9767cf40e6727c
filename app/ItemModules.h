#pragma once

#include "items/ui/ItemsForms.h"

#include <functional>
#include <memory>

class QWidget;

namespace quellix {

class CommonRemoteCallAdapter;
class DisposeWaitWork;
class ItemCodeRule;
class ItemServerLink;
class ItemStores;
class TDMSys;
class TDM_BaseData;
class TDM_Material;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class Tdm_UploadRecords;
class Tfm_DisposeWaitDlg;
class TdmSystemWin;

// The service items and products of a run: the basic data with its code
// rule, whose settings load before the stock module is made, and the item
// screens over the stock, the upload queue and the server calls, with their
// background work behind the processing wait dialog. The item picker is the
// one the cashier and the stock windows open.
class ItemModules
{
public:
    explicit ItemModules(TDMSys &sys);
    ~ItemModules();
    ItemModules(const ItemModules &) = delete;
    ItemModules &operator=(const ItemModules &) = delete;

    TDM_BaseData &baseData() { return *m_baseData; }
    ItemStores &stores() { return *m_stores; }

    // The item screens under their function numbers, once the stock exists.
    void RegisterForms(TdmSystemWin &systemWin, TDM_Material &stock, Tdm_DAO &dao, Tdm_UploadRecords &uploads,
                       Tdm_Common &common, Tdm_RemoteSvr &remote, CommonRemoteCallAdapter &remoteCall,
                       Tfm_DisposeWaitDlg &wait);

    // kind 1 service items, 2 products; the item id, 0 none.
    int PickItem(int kind, QWidget *parent);
    // The product list as a multi-select picker (the stock windows).
    void PickProducts(const std::function<bool(int)> &take, QWidget *parent);

private:
    TDMSys &m_sys;
    std::unique_ptr<ItemCodeRule> m_codeRule;
    std::unique_ptr<TDM_BaseData> m_baseData;
    std::unique_ptr<ItemStores> m_stores;
    std::unique_ptr<ItemServerLink> m_server;
    std::unique_ptr<DisposeWaitWork> m_background;
    ItemsServices m_screens;
};

} // namespace quellix
