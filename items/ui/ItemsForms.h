#pragma once

#include <QString>

namespace quellix {

class IBackgroundWork;
class ICommonRemoteCall;
class IItemServerLink;
class IProductStock;
class IRunContext;
class IShopUser;
class IUploadQueue;
class IWaitingCall;
class ItemStores;
class TDM_BaseData;
class Tdm_DAO;
class FunctionRegistry;

// What this folder's forms use, handed in by start-up.
struct ItemsServices
{
    // The stores the screens work with, on the program's connection.
    const ItemStores *stores = nullptr;
    Tdm_DAO *dao = nullptr;
    TDM_BaseData *baseData = nullptr;
    IUploadQueue *uploads = nullptr;
    // The stock module (required by the item list).
    IProductStock *stock = nullptr;
    // The run parameters (price category names, the new item style) and the log.
    IRunContext *runContext = nullptr;
    // The logged-in user's rights and whether he sees cost prices.
    IShopUser *user = nullptr;
    // The upload queue's and the chain server's part in the items.
    IItemServerLink *server = nullptr;
    // The generic remote call, raising its failure or answering it.
    ICommonRemoteCall *remote = nullptr;
    IWaitingCall *waitingCall = nullptr;
    // Work on a worker thread behind the processing wait dialog.
    IBackgroundWork *background = nullptr;

    // Raises "没有操作权限" unless the user holds the full right on the
    // function: the item list's write commands need it.
    void NeedPurview(int functionId) const;
    // False when the function is refused to the user.
    bool MayRun(int functionId) const;
    bool UserShowCost() const;
    void Log(const QString &text, int level) const;
};

// The function numbers of the service items, registered with the
// dispatcher at start-up: the code-tree editor for departments (102), jobs
// (103), service item categories (105) and product categories (423), the
// operation kinds (106) and the calculation modes (108). A read-only right
// opens each of them read-only. The item lists of services (104) and
// products (402), the item prices (107), their exchange with the server
// (717) and the items' synchronisation with the server (714) open here too.
class ItemsForms
{
public:
    ItemsForms() = delete;
    static void Register(FunctionRegistry &systemWin, const ItemsServices &services);
};

} // namespace quellix
