#include "UploadQueuePending.h"

namespace quellix {

void UploadQueuePending::Enqueue(const QString &tag, const QString &guid, int keyId, int action, bool updateKeyMap)
{
    // The queue keys its rows by the lower-cased tag.
    m_entries.append(Entry{tag.toLower(), guid, keyId, action, updateKeyMap});
}

} // namespace quellix
