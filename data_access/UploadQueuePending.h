#pragma once

#include "IUploadQueue.h"

#include <QList>
#include <QString>

namespace quellix {

// Stands in for the record upload queue until it is built: it keeps every
// request in memory, in order, instead of sending it, so the rows written
// meanwhile are at least known (and tests can read what would be sent).
class UploadQueuePending : public IUploadQueue
{
public:
    struct Entry
    {
        QString tag;
        QString guid;
        int keyId = 0;
        int action = 0;
        bool updateKeyMap = false;
        bool operator==(const Entry &) const = default;
    };

    void Enqueue(const QString &tag, const QString &guid, int keyId, int action, bool updateKeyMap) override;

    const QList<Entry> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};

} // namespace quellix
