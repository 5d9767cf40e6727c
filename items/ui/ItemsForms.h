#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

class IProductStock;
class IUploadQueue;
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
    std::function<QString(const QString &name, const QString &defaultValue)> getRunParam;
    std::function<void(const QString &name, const QString &value)> setRunParam;
    // The upload of one item, its category first when the server lacks it.
    std::function<void(int itemId)> queueItem;
    // The stock module; without it a rebuild answers "功能尚未提供".
    IProductStock *stock = nullptr;
    // Raises "没有操作权限" unless the logged-in user has the full right
    // on the function: the item list's write commands need it.
    std::function<void(int functionId)> needPurview;
    // False when the function is refused to the logged-in user.
    std::function<bool(int functionId)> mayRun;
    std::function<bool()> userShowCost;
    // A new chain-wide item code from the server; raises the failure.
    std::function<QString()> newItemGlobalCode;
    // The generic remote call: the reply document; raises the failure.
    std::function<QDomDocument(const QString &verb, const QString &params)> remoteCall;
    // The generic remote call with a result callback while the user waits
    // behind the processing wait dialog showing waitText: 1 done (reply
    // filled), 2 failed (errorText filled), 3 ended by the user.
    std::function<int(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                      QString &errorText)>
        remoteCallWaiting;
    // The own shop's card types as parameter strings (intID, vhrName, ...).
    std::function<QStringList()> cardTypeList;
    // The upload queue's master rows: every item with its category and the
    // active packages' contents, queued or sent at once.
    std::function<void(bool asynchronous, bool skipStopped)> uploadAllItems;
    // Notes the server's key of a row found by its uGUID.
    std::function<void(int tableId, int globalKey, const QString &guid)> addGlobalKeyCorr;
    // Rebuilds the key map from the server's key set; runs on a worker
    // thread, raises the failure.
    std::function<void()> rebuildKeyCorr;
    // Runs work on a worker thread while the user waits behind the
    // processing wait dialog (shown after delaySec, at least minimumSec,
    // with its end button): 1 done, 2 failed (errorText filled), 3 ended by
    // the user. The worker's own database connection is closed when it ends.
    std::function<int(const QString &waitText, int delaySec, int minimumSec, const std::function<void()> &work,
                      QString &errorText)>
        runWaiting;
    // The progress bar of that wait; any thread.
    std::function<void(int minimum, int maximum, int position)> waitProgress;
    std::function<void(const QString &text, int level)> log;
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
