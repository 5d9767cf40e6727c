#pragma once

#include <QString>

namespace quellix {

// What the data modules ask of the record upload queue: to carry one local
// row to the server later. `tag` names the row's table as the server knows
// it, `guid` the owning record where the row itself is gone (deletions),
// `action` 1 for an added or changed row and 2 for a deleted one; with
// `updateKeyMap` the server's key comes back into the local key map.
class IUploadQueue
{
public:
    virtual ~IUploadQueue() = default;

    virtual void Enqueue(const QString &tag, const QString &guid, int keyId, int action, bool updateKeyMap) = 0;
};

} // namespace quellix
