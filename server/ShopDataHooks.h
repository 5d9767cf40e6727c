#pragma once

#include "SoapCall.h"

#include <QDomDocument>
#include <QHash>
#include <QString>

#include <functional>

namespace quellix {

// The shop data the stand-in keeps of its own: sinks that keep the rows the
// shops upload, and what its generic verbs need to read it back. Each kind
// of data registers its sinks from its own file with a static object, so
// adding one never means editing the upload.
class ShopDataHooks
{
public:
    // Keeps one uploaded record: action 1 added or changed, 2 deleted; id is
    // what the upload answered.
    using Sink = std::function<void(const SoapCall &call, const QString &shop, int action, const QDomDocument &record,
                                    qint64 id)>;

    struct SinkRegistration
    {
        SinkRegistration(const char *tag, Sink sink);
    };
    // The id the server already gave the row an added or changed record
    // names, 0 for a row it does not keep yet: a row sent again keeps its id.
    using KnownId = std::function<qint64(const SoapCall &call, const QString &shop, const QDomDocument &record)>;

    struct KnownIdRegistration
    {
        KnownIdRegistration(const char *tag, KnownId knownId);
    };

    ShopDataHooks() = delete;

    static void takeUpload(const SoapCall &call, const QString &tag, int action, const QString &recordText, qint64 id);
    // The id a kind of data keeps for the uploaded row; 0 when it has none.
    static qint64 knownId(const SoapCall &call, const QString &tag, int action, const QString &recordText);
    // The web user of the calling shop's session ('' when none).
    static QString shopOf(const SoapCall &call);
    // The shop a shop of a chain takes its head shop's data from
    // (store value "Shop.<user>.HeadShop"); '' when it has none.
    static QString headShopOf(const SoapCall &call, const QString &shop);
    // The first record of an uploaded record set: field name -> text; a
    // repeated name keeps its first value.
    static QHash<QString, QString> firstRecord(const QDomDocument &record);
};

} // namespace quellix
