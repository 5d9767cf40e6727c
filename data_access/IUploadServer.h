#pragma once

#include <QDomDocument>
#include <QString>

namespace quellix {

// What the record upload queue asks of the chain server: to take one row,
// to keep the local-to-server key map in step, and to compare and rebuild
// that map. The worker thread calls Upload, KeyCheckData and KeySet; the
// rest may come from either thread.
class IUploadServer
{
public:
    virtual ~IUploadServer() = default;

    // (tag, action, document, in/out upload id, out error text): true when
    // the server took the row. A negative id asks for no id back. Raises
    // "#Service cannot access#" when no server can be used.
    virtual bool Upload(const QString &tag, int action, const QDomDocument &doc, int &uploadId, QString &error) = 0;
    // Records one pair of the key map: (key-map table id, server id, row GUID).
    virtual void StoreGlobalKey(int tableId, int serverId, const QString &guid) = 0;
    // The server's count and check word of its copy of the map; raises
    // while it is not known yet.
    virtual void KeyCheckData(int &count, int &checkWord) = 0;
    // Tells the server the local map's count and check word.
    virtual void ReportKeyCheck(int count, int checkWord) = 0;
    // The server's key set: a result document with a CorrSet of record sets.
    virtual QDomDocument KeySet() = 0;
};

} // namespace quellix
