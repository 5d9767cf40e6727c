#pragma once

#include "data_access/IUploadQueue.h"

#include <QList>
#include <QString>

namespace quellix::test {

// Keeps every upload request in memory, in order, so a test reads what the
// data modules asked to send without a queue table or a server.
class RecordingUploadQueue : public IUploadQueue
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

    void Enqueue(const QString &tag, const QString &guid, int keyId, int action, bool updateKeyMap) override
    {
        // The queue keys its rows by the lower-cased tag.
        m_entries.append(Entry{tag.toLower(), guid, keyId, action, updateKeyMap});
    }

    const QList<Entry> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};

} // namespace quellix::test
