#pragma once

#include "data_access/IUploadServer.h"

#include <functional>

namespace quellix::test {

// The upload queue's chain server as each test wants it: every call goes to
// the matching member when the test set one. Unset, it is a server that
// takes no row, records nothing and keeps an empty key map.
struct FakeUploadServer : IUploadServer
{
    using UploadFn = std::function<bool(const QString &, int, const QDomDocument &, int &, QString &)>;

    bool Upload(const QString &tag, int action, const QDomDocument &doc, int &uploadId, QString &error) override
    {
        return upload ? upload(tag, action, doc, uploadId, error) : false;
    }
    void StoreGlobalKey(int tableId, int serverId, const QString &guid) override
    {
        if (storeGlobalKey)
            storeGlobalKey(tableId, serverId, guid);
    }
    void KeyCheckData(int &count, int &checkWord) override
    {
        count = 0;
        checkWord = 0;
        if (keyCheckData)
            keyCheckData(count, checkWord);
    }
    void ReportKeyCheck(int count, int checkWord) override
    {
        if (reportKeyCheck)
            reportKeyCheck(count, checkWord);
    }
    QDomDocument KeySet() override
    {
        if (keySet)
            return keySet();
        QDomDocument empty;
        empty.setContent(QStringLiteral("<Result Succeed=\"true\" Cause=\"\"><CorrSet/></Result>"));
        return empty;
    }

    UploadFn upload;
    std::function<void(int, int, const QString &)> storeGlobalKey;
    std::function<void(int &, int &)> keyCheckData;
    std::function<void(int, int)> reportKeyCheck;
    std::function<QDomDocument()> keySet;
};

} // namespace quellix::test
