/*
 * Keeps pictures as JPEG files in a local folder and mirrors them to an image server over HTTP.
 * Saving writes the file first and then inserts a row into the table Img_UploadQueue; a worker
 * thread started by Init takes rows from there, uploads each file and deletes the row once the
 * upload went through. Fetching looks in the folder first and asks the server only for what is
 * missing. Caller and worker share the queue under m_queueMutex and the network under m_httpMutex,
 * while the settings have no lock and must be in place before Init starts the worker. Without a
 * command URL there is no worker and nothing is queued, so the folder works alone.
 */
#include "Tdm_ImageOperate.h"

#include "core/sys/IRunContext.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/common/Tvx_ImageTools.h"
#include "core/sys/DbConnection.h"
#include "core/sys/ProfileSetting.h"
#include "core/tools/EConvertError.h"
#include "core/tools/ReplacingFile.h"
#include "core/tools/ThreadPriority.h"
#include "core/tools/Tvx_FileTools.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDir>
#include <QDomDocument>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <memory>
#include <optional>

namespace quellix {
namespace {

// The image server could not be reached at all (refused, no route, silent):
// the queue worker waits for it instead of counting the try against the row.
class ImageServerUnreachable : public TImageOperateException
{
public:
    using TImageOperateException::TImageOperateException;
};

const QString kImageLoadFailed = QStringLiteral("加载图片失败");

// Tells a server that gave no answer from one that refused. Errors not listed, such as a failed
// SSL handshake or a missing page, count as refusals, and the worker then raises the row's fail
// count.
bool imageReplyIsOutage(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    // An aborted reply ends with this error, which includes one cut off by the transfer timeout,
    // so silence counts as an outage.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// "True"/"False" in any case, or a number where 0 is false; other text is
// no answer at all.
bool imageReplyBool(const QString &text)
{
    const std::optional<bool> value = ProfileSettings::ParseGeneralBool(text);
    if (!value)
        throw EConvertError(QStringLiteral("'%1' 不是有效的布尔值").arg(text));
    return *value;
}

// Raises the Cause of a reply whose Succeed is false; gives the root.
QDomElement imageReplyRoot(const QByteArray &bytes)
{
    const QDomDocument doc = Tvx_XMLTools::ParseXml(bytes);
    const QDomElement root = doc.documentElement();
    if (!imageReplyBool(root.attribute(QStringLiteral("Succeed"))))
        throw TImageOperateException(root.attribute(QStringLiteral("Cause")));
    return root;
}

} // namespace

// Starts no thread; Init does. The settings are copied here so that the worker can open its own
// connection without touching the caller's.
Tdm_ImageOperate::Tdm_ImageOperate(DbConnection &db, IRunContext *log)
    : m_db(db), m_dbSettings(db.settings()), m_log(log)
{
}

// A stop request wakes a sleeping worker at once but does not break off a request in flight, so
// the join can last until that request ends.
Tdm_ImageOperate::~Tdm_ImageOperate()
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

// Both values go into every command URL. The worker reads them without a lock, hence the call
// before Init.
void Tdm_ImageOperate::SetShop(int shopId, const QString &key)
{
    m_shopId = shopId;
    m_shopKey = key;
}

// May be called again: the old worker is joined before any field changes, because it reads them
// without a lock, and a new one starts with the new values.
void Tdm_ImageOperate::Init(const QString &localFolder, const QString &commandUrl, int thumbWidth, int thumbHeight,
                            int pictureWidth, int pictureHeight)
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
    m_localFolder = localFolder;
    m_commandUrl = commandUrl.trimmed();
    m_thumbWidth = thumbWidth;
    m_thumbHeight = thumbHeight;
    m_pictureWidth = pictureWidth;
    m_pictureHeight = pictureHeight;
    // A shop that never kept pictures has no folder yet.
    if (!m_localFolder.isEmpty())
        QDir().mkpath(m_localFolder);
    if (HasServer())
        m_worker = std::jthread([this](std::stop_token stop) { workerLoop(stop); });
}

// The worker reads these without a lock, so they belong before Init, like the shop.
void Tdm_ImageOperate::SetWorkerWaits(int afterUploadMSec, int idleMSec, int outageMaxMSec)
{
    m_afterUploadMSec = afterUploadMSec;
    m_idleMSec = idleMSec;
    m_outageMaxMSec = outageMaxMSec;
}

// "0123456789ABCDEF.jpg" passes; a name with a path separator, fifteen digits or the ending ".JPG"
// does not.
bool Tdm_ImageOperate::IsPictureName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{16}\\.jpg$"));
    return pattern.match(name).hasMatch();
}

QString Tdm_ImageOperate::checkedName(const QString &name) const
{
    // Names come from records and the server's replies: only ours may reach
    // a path or a URL.
    if (!IsPictureName(name))
        throw TImageOperateException(QStringLiteral("图片名称无效: %1").arg(name));
    return name;
}

QString Tdm_ImageOperate::localPath(const QString &name) const
{
    return Tvx_FileTools::JoinPath(m_localFolder, checkedName(name));
}

// The helper has to give exactly sixteen hexadecimal digits, since the new name passes through
// checkedName like any other.
QString Tdm_ImageOperate::newName() const
{
    return Tvx_StrTools::NewGuidHexStr() + QStringLiteral(".jpg");
}

// The query is replaced as a whole, so one already present in the configured URL is dropped.
// DeleteFile for shop 7 gives "?Command=DeleteFile&Image=0123456789ABCDEF.jpg&ShopID=7&Key=...".
QString Tdm_ImageOperate::commandUrl(const QString &command, const QString &name) const
{
    QUrl url(m_commandUrl);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("Command"), command);
    query.addQueryItem(QStringLiteral("Image"), checkedName(name));
    query.addQueryItem(QStringLiteral("ShopID"), QString::number(m_shopId));
    query.addQueryItem(QStringLiteral("Key"), m_shopKey);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString Tdm_ImageOperate::storeJpeg(const QImage &png, const QString &name, bool queue)
{
    const QString path = localPath(name);
    // A picture replaced on a full disk keeps the one it had.
    try {
        ReplacingFile::Replace(path, Tvx_ImageTools::PngToJpeg(png));
    } catch (const EFileWrite &e) {
        throw TImageOperateException(e.message());
    }
    // Queued only after the file is written, so the worker does not meet a row whose picture is
    // still to come.
    if (queue && HasServer())
        QueueUpload(name, path);
    return name;
}

QString Tdm_ImageOperate::SaveImageFile(const QString &fileName, int width, int height)
{
    return SavePng(Tvx_ImageTools::LoadImageAsPng(fileName, width, height));
}

QString Tdm_ImageOperate::SavePng(QImage png)
{
    if (png.isNull())
        throw TImageOperateException(kImageLoadFailed);
    return storeJpeg(png, newName());
}

std::pair<QString, QString> Tdm_ImageOperate::SaveImageWithThumb(QImage png)
{
    if (png.isNull())
        throw TImageOperateException(kImageLoadFailed);
    const QString thumbName = newName();
    const QString mainName = newName();
    // Both pictures or neither: a picture without its thumbnail would be
    // left behind unnamed by any member.
    storeJpeg(png, mainName, false);
    try {
        storeJpeg(Tvx_ImageTools::ShrinkPng(png, m_thumbWidth, m_thumbHeight), thumbName, false);
    } catch (...) {
        Tvx_FileTools::DeleteFileIfAny(localPath(mainName));
        throw;
    }
    // Both files exist by now. Queuing this late means the failure path above has no queue row to
    // take back.
    if (HasServer()) {
        QueueUpload(mainName, localPath(mainName));
        QueueUpload(thumbName, localPath(thumbName));
    }
    return {thumbName, mainName};
}

// Changes the image in place, to the size given to Init or 300 x 400 before that.
void Tdm_ImageOperate::ResizePicture(QImage &png) const
{
    Tvx_ImageTools::ResizePng(png, m_pictureWidth, m_pictureHeight, 2, Qt::white);
}

// Runs one request to its end on the calling thread, with a local event loop in place of
// callbacks. The mutex lets one request through at a time, so a caller may first wait for the
// worker's upload. A method other than "POST" is sent as GET, and a negative maxBytes means no
// limit.
QByteArray Tdm_ImageOperate::request(const QByteArray &method, const QString &url, const QByteArray &body, qint64 maxBytes)
{
    std::lock_guard lock(m_httpMutex);
    QNetworkAccessManager manager;
    QNetworkRequest req{QUrl(url)};
    // A redirect could lead anywhere; the image server answers directly.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setTransferTimeout(m_timeoutMSec);
    if (method == "POST")
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    std::unique_ptr<QNetworkReply> reply(method == "POST" ? manager.post(req, body) : manager.get(req));
    bool tooLarge = false;
    QEventLoop loop;
    // Backs up the transfer timeout, firing one second after it would: 31000 ms with the default
    // 30000. Each piece received restarts it, so for a download it measures silence and not total
    // time.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        fallback.start(m_timeoutMSec + 1000);
        if (maxBytes >= 0 && received > maxBytes) {
            // The flag is needed because the abort itself only leaves a cancel error, which does
            // not tell that the size was the cause. Exactly maxBytes still passes.
            tooLarge = true;
            reply->abort();
        }
    });
    fallback.start(m_timeoutMSec + 1000);
    if (!reply->isFinished())
        loop.exec();
    // Only the fallback timer can end the loop with the reply unfinished, so this is a silent
    // server.
    if (!reply->isFinished()) {
        reply->abort();
        throw ImageServerUnreachable(QStringLiteral("连接超时: %1").arg(url));
    }
    if (tooLarge)
        throw TImageOperateException(QStringLiteral("下载的内容超过 %1 字节").arg(maxBytes));
    // Status 0 means no HTTP answer came at all. A refused connection gives 0 and counts as an
    // outage; a 404 proves the server is there and is raised as a plain failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0 && imageReplyIsOutage(reply->error()))
        throw ImageServerUnreachable(reply->errorString());
    // Redirects are not followed, so a 302 arrives here without a network error and is rejected by
    // its status.
    if (status < 200 || status > 299 || reply->error() != QNetworkReply::NoError)
        throw TImageOperateException(reply->errorString());
    return reply->readAll();
}

// An empty result means the server answered that it lacks the picture; a refused command or a
// network failure raises instead.
QString Tdm_ImageOperate::GetDownloadUrl(const QString &name)
{
    const QByteArray bytes = request("GET", commandUrl(QStringLiteral("GetFileDownloadUrl"), name), {}, 1024 * 1024);
    const QDomElement file = imageReplyRoot(bytes).firstChildElement(QStringLiteral("File"));
    // A reply without the file element says no more than "not there".
    if (file.isNull() || !imageReplyBool(file.attribute(QStringLiteral("IsExists"))))
        return {};
    return file.attribute(QStringLiteral("DownloadUrl"));
}

// A local copy is returned without asking the server. Otherwise it takes two requests, one for the
// address and one for the picture, both on the caller's thread.
QString Tdm_ImageOperate::GetImageFile(const QString &name)
{
    const QString path = localPath(name);
    if (QFileInfo::exists(path))
        return path;
    if (!HasServer())
        throw TImageOperateException(QStringLiteral("本地无此文件"));
    const QString url = GetDownloadUrl(name);
    if (url.isEmpty())
        throw TImageOperateException(QStringLiteral("服务器上无此文件"));
    const QString failed = QStringLiteral("从服务端下载图片出错");
    // The reply names the address; only the image server itself may serve it.
    const QUrl download(url);
    const QUrl server(m_commandUrl);
    if (!download.isValid() || (download.scheme() != QLatin1String("http") && download.scheme() != QLatin1String("https"))
        || download.host().compare(server.host(), Qt::CaseInsensitive) != 0)
        throw TImageOperateException(failed + QStringLiteral("下载地址不在图片服务器上: %1").arg(url));
    QByteArray bytes;
    // The new exception adds the context and drops the outage subtype, which only the worker tells
    // apart.
    try {
        bytes = request("GET", url, {}, MaxPictureBytes);
    } catch (const Exception &e) {
        throw TImageOperateException(failed + e.message());
    }
    // Tested before writing: an error page sent with status 200 would otherwise stay in the folder
    // and be returned by every later call as the picture.
    if (!bytes.startsWith("\xFF\xD8\xFF"))
        throw TImageOperateException(failed + QStringLiteral("下载的内容不是JPEG图片"));
    try {
        ReplacingFile::Replace(path, bytes);
    } catch (const EFileWrite &e) {
        throw TImageOperateException(e.message());
    }
    return path;
}

// An invalid name raises before anything is deleted. The server is asked on the caller's thread,
// so the call can last as long as a request may.
void Tdm_ImageOperate::DeleteImage(const QString &name)
{
    Tvx_FileTools::DeleteFileIfAny(localPath(name));
    if (!HasServer())
        return;
    try {
        imageReplyRoot(request("GET", commandUrl(QStringLiteral("DeleteFile"), name), {}, 1024 * 1024));
    } catch (const std::exception &) {
        // The local copy is gone; a server copy left behind harms nobody.
    }
}

// Runs on the calling thread and raises on failure; the worker decides by the exception type
// whether the try counts. The file is read whole and closed before the network is used.
void Tdm_ImageOperate::UploadFile(const QString &name, const QString &path)
{
    const QString url = commandUrl(QStringLiteral("UploadFile"), name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TImageOperateException(QStringLiteral("无法读取图片文件 %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    request("POST", url, bytes, 1024 * 1024);
}

// The lock keeps this insert apart from the worker's reads and updates, which use another
// connection to the same database. A count of 0 places the row ahead of those that have failed.
void Tdm_ImageOperate::QueueUpload(const QString &name, const QString &path)
{
    checkedName(name);
    std::lock_guard lock(m_queueMutex);
    m_db.exec(QStringLiteral("insert into Img_UploadQueue(vhrImage,vhrPath,intFailCount) values(?,?,0)"), {name, path});
}

// The predicate is always false, so only the time limit or a stop request ends the wait, not a
// stray wakeup. False means the worker should end.
bool Tdm_ImageOperate::sleepFor(std::stop_token &stop, int msec)
{
    std::unique_lock lock(m_sleepMutex);
    m_sleepWake.wait_for(lock, stop, std::chrono::milliseconds(msec), [] { return false; });
    return !stop.stop_requested();
}

void Tdm_ImageOperate::workerLoop(std::stop_token stop)
{
    ThreadPriority::ApplyToCurrentThread(ThreadPriority::Idle);
    // Each Init may start another worker; the serial gives every connection a name of its own.
    static std::atomic<int> workerSerial{0};
    // Created inside the thread because Qt allows a SQL connection to be used only in the thread
    // that made it.
    DbConnection db(m_dbSettings, QStringLiteral("ImageUploadQueue%1").arg(++workerSerial));
    int outageWait = 0;
    // The first look waits like an idle one: a queue left from the last day
    // can wait that long, and the program's start is not slowed by another
    // connection reading the schema.
    if (!sleepFor(stop, m_idleMSec))
        return;
    while (!stop.stop_requested()) {
        qint64 id = 0;
        QString name;
        QString path;
        int fails = 0;
        try {
            // Held for the read only and released before the upload, so saving a picture does not
            // wait for the network here.
            std::lock_guard lock(m_queueMutex);
            if (!db.isOpen())
                db.open();
            // Fewest failures first, then oldest: row 5 with no failure goes before row 2 with
            // three, so a picture the server keeps refusing does not block the others.
            QSqlQuery q = db.query(QStringLiteral("select intID,vhrImage,vhrPath,ifnull(intFailCount,0) from Img_UploadQueue "
                                                  "where vhrImage is not null order by ifnull(intFailCount,0),intID limit 1"));
            if (q.next()) {
                id = q.value(0).toLongLong();
                name = q.value(1).toString();
                path = q.value(2).toString();
                fails = q.value(3).toInt();
            }
        } catch (const std::exception &e) {
            // The id is still 0 after a failed read, so the loop takes the idle wait below and
            // tries again.
            if (m_log)
                m_log->Log(QStringLiteral("图片上传队列读取失败: ") + QString::fromUtf8(e.what()), 1);
        }
        // Ordered by the count: when the first row is at the limit, all are.
        if (id == 0 || fails >= FailLimit) {
            // Rows at the limit of 100 stay in the table untried; the next look finds newer ones,
            // which sort ahead of them.
            sleepFor(stop, m_idleMSec);
            continue;
        }
        try {
            UploadFile(name, path);
            outageWait = 0;
            std::lock_guard lock(m_queueMutex);
            // Deleted only after the upload: a stop in between sends the picture twice instead of
            // losing it.
            db.exec(QStringLiteral("delete from Img_UploadQueue where intID=?"), {id});
            ++m_uploadTries;
            sleepFor(stop, m_afterUploadMSec);
        } catch (const ImageServerUnreachable &) {
            // Nothing is wrong with the picture: the count is kept for real
            // refusals, and a long outage is tried less and less often.
            outageWait = outageWait == 0 ? m_idleMSec : std::min(outageWait * 2, m_outageMaxMSec);
            ++m_uploadTries;
            // With the default waits an outage is retried after 10, 20, 40, 80 and 160 seconds,
            // then every 300, as 320 exceeds the maximum. An upload or a refusal resets this.
            sleepFor(stop, outageWait);
        } catch (const std::exception &) {
            outageWait = 0;
            // An exception leaving this handler would escape the thread function and end the
            // program, so a failed update is only logged.
            try {
                std::lock_guard lock(m_queueMutex);
                db.exec(QStringLiteral("update Img_UploadQueue set intFailCount=ifnull(intFailCount,0)+1 where intID=?"), {id});
            } catch (const std::exception &e2) {
                if (m_log)
                    m_log->Log(QStringLiteral("图片上传队列更新失败: ") + QString::fromUtf8(e2.what()), 1);
            }
            ++m_uploadTries;
            sleepFor(stop, m_idleMSec);
        }
    }
    db.close();
}

} // namespace quellix
