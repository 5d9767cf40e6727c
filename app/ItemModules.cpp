/*
 * Builds the item layer in two steps, because the basic data is needed before the stock exists and
 * the screens only after it. The constructor makes the code rule and the basic data; RegisterForms
 * then fills the one service set that both the registered screens and the pickers use, so it has
 * to run before a picker opens.
 */
#include "ItemModules.h"

#include "CommonRemoteCallAdapter.h"
#include "ItemsLinks.h"

#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "data_access/Tdm_UploadRecords.h"
#include "items/ItemStores.h"
#include "items/TDM_BaseData.h"
#include "items/ui/TfrmProductItemList.h"
#include "shell/TdmSystemWin.h"
#include "stock/TDM_Material.h"

namespace quellix {

ItemModules::ItemModules(TDMSys &sys) : m_sys(sys)
{
    m_codeRule = std::make_unique<ItemCodeRule>(sys);
    m_baseData = std::make_unique<TDM_BaseData>(sys.ADOConnSQL(), *m_codeRule);
    m_baseData->LoadSettings();
}

// Members go in reverse order, so the basic data ends before the code rule it refers to.
ItemModules::~ItemModules() = default;

void ItemModules::RegisterForms(TdmSystemWin &systemWin, TDM_Material &stock, Tdm_DAO &dao, Tdm_UploadRecords &uploads,
                                Tdm_Common &common, Tdm_RemoteSvr &remote, CommonRemoteCallAdapter &remoteCall,
                                Tfm_DisposeWaitDlg &wait)
{
    m_stores = std::make_unique<ItemStores>(m_sys.ADOConnSQL());
    m_server = std::make_unique<ItemServerLink>(uploads, remote);
    m_background = std::make_unique<DisposeWaitWork>(wait, m_sys.ADOConnSQL().settings().databaseFile);
    // A reference, not a copy: what is filled in here is what PickItem and PickProducts pass on
    // later.
    ItemsServices &items = m_screens;
    items.stock = &stock;
    items.stores = m_stores.get();
    items.dao = &dao;
    items.baseData = m_baseData.get();
    items.uploads = &uploads;
    items.runContext = &common;
    items.user = &m_sys;
    items.server = m_server.get();
    items.remote = &remoteCall;
    items.waitingCall = &remoteCall;
    items.background = m_background.get();
    ItemsForms::Register(systemWin, items);
}

int ItemModules::PickItem(int kind, QWidget *parent)
{
    int itemId = 0;
    // Kind 2 becomes the list's 1 and other kinds 0, so service items (kind 1) open with 0.
    // Without a choice itemId keeps its 0.
    TfrmProductItemList::PickItem(m_screens, kind == 2 ? 1 : 0, itemId, parent);
    return itemId;
}

void ItemModules::PickProducts(const std::function<bool(int)> &take, QWidget *parent)
{
    TfrmProductItemList::PickItems(m_screens, 1, take, parent);
}

} // namespace quellix
