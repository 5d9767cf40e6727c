#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// What the item screens and stores ask of the chain server and of the record
// upload queue beyond a single row. Start-up implements it over the remote
// module and the upload queue; tests give their own.
class IItemServerLink
{
public:
    virtual ~IItemServerLink() = default;

    // The upload of one item, its category first when the server lacks it.
    virtual void QueueItem(int itemId) = 0;
    // The master rows of every item with its category and the active
    // packages' contents, queued or sent at once.
    virtual void UploadAllItems(bool asynchronous, bool skipStopped) = 0;
    // Notes the server's key of a row found by its uGUID.
    virtual void AddGlobalKeyCorr(int tableId, int globalKey, const QString &guid) = 0;
    // Rebuilds the key map from the server's key set; runs on a worker
    // thread and raises the failure.
    virtual void RebuildKeyCorr() = 0;
    // A new chain-wide item code; raises the failure.
    virtual QString NewItemGlobalCode() = 0;
    // The own shop's card types as parameter strings (intID, vhrName, ...).
    virtual QStringList CardTypeList() = 0;
};

} // namespace quellix
