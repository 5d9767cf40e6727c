// Cloud storage of a client's backups: an upload is requested (within the
// client's quota), its bytes arrive by PUT at the address handed out, the
// completion notice makes it downloadable when every announced byte came; a
// download is requested by upload id and fetched by GET; the list shows
// every upload of the client. Every request proves the client owns the
// serial's backups (its protection password, scrambled with a one-time
// token, in the parameters OperateToken and ProtectPassword); a file's
// address names it by a key nobody can guess, handed only to its owner, so
// only the owner can send the bytes of an unfinished upload or fetch a
// finished one. With the store value of
// ClientAccessStore::cutDownloadKey() set, a GET drops its connection after
// that many bytes.
#include "ClientAccessStore.h"
#include "GuessLimiter.h"
#include "HttpRouteRegistry.h"
#include "MemberServiceData.h"
#include "ServerDiskFull.h"
#include "ServerStore.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"
#include "core/tools/ReplacingFile.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <httplib.h>

#include <memory>

namespace quellix {
namespace {
namespace file_ClientAccess_CloudStorage {

QString param(const SoapCall &call, const QString &name)
{
    return Tvx_StrTools::GetParamValue(call.arg(QStringLiteral("sArgs")), name);
}

QString storageUrl(const SoapCall &call, const QString &key)
{
    return call.server->baseUrl() + QStringLiteral("/CloudStorage/") + key;
}

SoapResult notOwner(const QString &why)
{
    return SoapResult::text(ClientAccessStore::result(false, why));
}

SoapResult requestUpload(const SoapCall &call)
{
    const QString serial = GuessLimiter::serialKey(call.arg(QStringLiteral("sSerialNumber")));
    if (const QString why = ClientAccessStore::ownerRefusal(call, serial); !why.isEmpty())
        return notOwner(why);
    bool ok = false;
    const qint64 size = param(call, QStringLiteral("FileSize")).toLongLong(&ok);
    if (!ok || size < 0)
        return SoapResult::text(ClientAccessStore::result(false, QStringLiteral("文件尺寸有误")));
    ServerStore &store = call.server->store();
    const int maxFiles = store.value(ClientAccessStore::maxFilesKey(), QStringLiteral("10")).toInt();
    return store.withDatabase([&](const QSqlDatabase &db) {
        ClientAccessStore::ensureTables(db);
        QSqlQuery used(db);
        used.prepare(QStringLiteral("select count(*) from CA_CloudFiles where vhrSerialNumber=? collate nocase and intCanDownload<>0"));
        used.addBindValue(serial);
        used.exec();
        if (used.next() && used.value(0).toInt() >= maxFiles)
            return SoapResult::text(ClientAccessStore::result(false, QStringLiteral("云端保存的备份文件数已达上限")));
        QSqlQuery add(db);
        add.prepare(QStringLiteral("insert into CA_CloudFiles (vhrSerialNumber, vhrSourFileName, intFileSize, dtmTime, vhrKey)"
                                   " values (?, ?, ?, ?, ?)"));
        const QString key = ClientAccessStore::newFileKey();
        add.addBindValue(serial);
        add.addBindValue(param(call, QStringLiteral("SourFile")));
        add.addBindValue(size);
        add.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        add.addBindValue(key);
        add.exec();
        const qint64 id = add.lastInsertId().toLongLong();
        return SoapResult::text(ClientAccessStore::result(
            true, QString(), {{QStringLiteral("URL"), storageUrl(call, key)}, {QStringLiteral("UploadID"), QString::number(id)}}));
    });
}

SoapResult completeNotify(const SoapCall &call)
{
    // The notice carries no identity of its own: the serial travels in its
    // parameters with the proof.
    const QString serial = GuessLimiter::serialKey(param(call, QStringLiteral("SerialNumber")));
    if (const QString why = ClientAccessStore::ownerRefusal(call, serial); !why.isEmpty())
        return notOwner(why);
    const qint64 id = param(call, QStringLiteral("UploadID")).toLongLong();
    call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ClientAccessStore::ensureTables(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update CA_CloudFiles set intCanDownload=1 where intUploadID=? and vhrSerialNumber=? collate nocase"
                                 " and intReceived=intFileSize"));
        q.addBindValue(id);
        q.addBindValue(serial);
        q.exec();
        return 0;
    });
    return SoapResult::text(ClientAccessStore::result(true, QString()));
}

SoapResult requestDownload(const SoapCall &call)
{
    const QString serial = GuessLimiter::serialKey(call.arg(QStringLiteral("sSerialNumber")));
    if (const QString why = ClientAccessStore::ownerRefusal(call, serial); !why.isEmpty())
        return notOwner(why);
    const qint64 id = param(call, QStringLiteral("UploadID")).toLongLong();
    return call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ClientAccessStore::ensureTables(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select intFileSize, vhrKey from CA_CloudFiles where intUploadID=? and vhrSerialNumber=? collate nocase"
                                 " and intCanDownload<>0"));
        q.addBindValue(id);
        q.addBindValue(serial);
        q.exec();
        if (!q.next())
            return SoapResult::text(ClientAccessStore::result(false, QStringLiteral("指定的备份文件不存在")));
        return SoapResult::text(ClientAccessStore::result(
            true, QString(), {{QStringLiteral("URL"), storageUrl(call, q.value(1).toString())},
                              {QStringLiteral("FileSize"), q.value(0).toString()}}));
    });
}

SoapResult fileInfoSet(const SoapCall &call)
{
    const QString serial = GuessLimiter::serialKey(call.arg(QStringLiteral("sSerialNumber")));
    if (const QString why = ClientAccessStore::ownerRefusal(call, serial); !why.isEmpty())
        return notOwner(why);
    return call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ClientAccessStore::ensureTables(db);
        QDomDocument doc;
        doc.setContent(ClientAccessStore::result(true, QString()));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select dtmTime, vhrSourFileName, intFileSize,"
                                 " case when intCanDownload<>0 then '上传完成' else '上传未完成' end as vhrStatus,"
                                 " intUploadID as intNo, intUploadID, intCanDownload"
                                 " from CA_CloudFiles where vhrSerialNumber=? collate nocase order by intUploadID"));
        q.addBindValue(serial);
        q.exec();
        MemberServiceData::appendRecordSet(doc.documentElement(), q);
        return SoapResult::text(doc.toString(-1));
    });
}

// The upload a file's key names, 0 when none; `finished` picks a finished
// one (to fetch) or an unfinished one (to send).
qint64 uploadOf(const HttpRouteRegistry::Context &context, const httplib::Request &req, bool finished)
{
    const QString key = QString::fromStdString(req.matches[1].str()).toLower();
    return context.store->withDatabase([&](const QSqlDatabase &db) {
        ClientAccessStore::ensureTables(db);
        QSqlQuery q(db);
        q.prepare(finished ? QStringLiteral("select intUploadID from CA_CloudFiles where vhrKey=? and intCanDownload<>0")
                           : QStringLiteral("select intUploadID from CA_CloudFiles where vhrKey=? and intCanDownload=0"));
        q.addBindValue(key);
        q.exec();
        return q.next() ? q.value(0).toLongLong() : qint64(0);
    });
}

void putFile(const HttpRouteRegistry::Context &context, const httplib::Request &req, httplib::Response &res)
{
    const qint64 id = uploadOf(context, req, false);
    if (id <= 0) {
        res.status = 404;
        return;
    }
    // A shop's backup sent again replaces the one kept only when the new
    // one is wholly on the disk.
    try {
        ReplacingFile::Replace(ClientAccessStore::cloudFile(context.dataDir, id), QByteArray::fromStdString(req.body));
    } catch (const EFileWrite &e) {
        ServerDiskFull::Log(QStringLiteral("cloud file upload"), e.detail());
        res.status = 500;
        return;
    }
    // The upload counts as received only once the record says so: a record
    // the full disk refused leaves the file unlisted, and the shop is told
    // to send it again, never that it arrived.
    const QString refused = context.store->withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update CA_CloudFiles set intReceived=? where intUploadID=?"));
        q.addBindValue(qint64(req.body.size()));
        q.addBindValue(id);
        return q.exec() ? QString() : q.lastError().text();
    });
    if (!refused.isEmpty()) {
        ServerDiskFull::Log(QStringLiteral("cloud file upload"), refused);
        res.status = 500;
        return;
    }
    res.status = 201;
}

void getFile(const HttpRouteRegistry::Context &context, const httplib::Request &req, httplib::Response &res)
{
    const qint64 id = uploadOf(context, req, true);
    QFile file(ClientAccessStore::cloudFile(context.dataDir, id));
    if (id <= 0 || !file.open(QIODevice::ReadOnly)) {
        res.status = 404;
        return;
    }
    auto bytes = std::make_shared<QByteArray>(file.readAll());
    const qint64 cut = context.store->value(ClientAccessStore::cutDownloadKey()).toLongLong();
    if (cut <= 0 || cut >= bytes->size()) {
        res.set_content(bytes->constData(), size_t(bytes->size()), "application/octet-stream");
        return;
    }
    // Promise every byte, send the first part and drop the connection.
    res.set_content_provider(size_t(bytes->size()), "application/octet-stream",
                             [bytes, cut](size_t, size_t, httplib::DataSink &sink) {
                                 sink.write(bytes->constData(), size_t(cut));
                                 return false;
                             });
}

using R = SoapOperationRegistry::Registration;
const R upload(ClientAccessStore::Service, "RequestUploadFileToBaiduCloudStorage", requestUpload);
const R notify(ClientAccessStore::Service, "BaiduCloudStorageCompleteNotify", completeNotify);
const R download(ClientAccessStore::Service, "RequestDownloadFileFromBaiduCloudStorage", requestDownload);
const R list(ClientAccessStore::Service, "BaiduCloudStorageGetClientUploadFileInfoSet", fileInfoSet);
const HttpRouteRegistry::Registration put("PUT", R"(/CloudStorage/([0-9A-Fa-f]{32}))", putFile);
const HttpRouteRegistry::Registration get("GET", R"(/CloudStorage/([0-9A-Fa-f]{32}))", getFile);

} // namespace file_ClientAccess_CloudStorage
} // namespace
} // namespace quellix
