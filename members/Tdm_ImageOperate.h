#pragma once

#include "core/sys/DbSettings.h"
#include "core/tools/Exceptions.h"
#include "core/tools/InputLimits.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace quellix {

class IRunContext;

class DbConnection;

// A failure of the picture store, in the words the picture frames show or log.
class TImageOperateException : public Exception
{
public:
    using Exception::Exception;
};

// The member area's pictures: JPEG files with random names in a local folder
// that serves as a cache of the image server. Saving writes the file and
// queues it; an idle worker on a connection of its own sends the queue off,
// so saving a record never waits for the network. Fetching and deleting run
// on the caller's thread.
class Tdm_ImageOperate
{
public:
    // `db` is the caller's connection (queue inserts); the worker opens its
    // own connection over the same file. The system log of `log` (level 1)
    // receives what the worker cannot tell anybody else.
    explicit Tdm_ImageOperate(DbConnection &db, IRunContext *log = nullptr);
    // Stops the worker and waits for it.
    ~Tdm_ImageOperate();
    Tdm_ImageOperate(const Tdm_ImageOperate &) = delete;
    Tdm_ImageOperate &operator=(const Tdm_ImageOperate &) = delete;

    static constexpr int FailLimit = 100;
    // A download larger than this is no picture of ours.
    static constexpr qint64 MaxPictureBytes = InputLimits::MaxImageBytes;

    // The shop the image server takes commands from: its number and its key
    // (the one its sale data goes up with). Set before Init.
    void SetShop(int shopId, const QString &key);
    // Starts the worker when a command URL is set.
    void Init(const QString &localFolder, const QString &commandUrl, int thumbWidth, int thumbHeight, int pictureWidth,
              int pictureHeight);
    bool HasServer() const { return !m_commandUrl.isEmpty(); }
    const QString &LocalFolder() const { return m_localFolder; }

    // .bmp, .jpg or .png, resized to width x height; else "加载图片失败".
    QString SaveImageFile(const QString &fileName, int width, int height);
    QString SavePng(QImage png);
    // (thumbnail name, main name).
    std::pair<QString, QString> SaveImageWithThumb(QImage png);
    void ResizePicture(QImage &png) const;

    // The local file of a picture, downloaded first when it is missing.
    QString GetImageFile(const QString &name);
    // Empty when the server lacks the picture.
    QString GetDownloadUrl(const QString &name);
    // Server failures are ignored: the local file is gone already.
    void DeleteImage(const QString &name);
    void UploadFile(const QString &name, const QString &path);
    void QueueUpload(const QString &name, const QString &path);

    // Sixteen hexadecimal digits and ".jpg": the only names used in a path or URL.
    static bool IsPictureName(const QString &name);

    // Waits of the worker: after an upload, after a failure or with nothing
    // to do, and the longest wait between tries while the server cannot be
    // reached (doubling from the failure wait). Tests shorten them.
    void SetWorkerWaits(int afterUploadMSec, int idleMSec, int outageMaxMSec);
    // No request waits longer than this for the server.
    void SetRequestTimeout(int msec) { m_timeoutMSec = msec; }
    // Uploads the worker has tried from the queue, counted once the queue
    // row shows the outcome (gone, a failure counted, or kept for an outage).
    int UploadTries() const { return m_uploadTries; }

private:
    QString localPath(const QString &name) const;
    QString checkedName(const QString &name) const;
    // Writes the picture whole (or raises and leaves none); `queue`: it is
    // listed for upload when there is an image server.
    QString storeJpeg(const QImage &png, const QString &name, bool queue = true);
    QString newName() const;
    QString commandUrl(const QString &command, const QString &name) const;
    QByteArray request(const QByteArray &method, const QString &url, const QByteArray &body, qint64 maxBytes);
    void workerLoop(std::stop_token stop);
    bool sleepFor(std::stop_token &stop, int msec);

    DbConnection &m_db;
    DbSettings m_dbSettings;
    IRunContext *m_log;
    QString m_localFolder;
    QString m_commandUrl;
    int m_shopId = 0;
    QString m_shopKey;
    int m_thumbWidth = 150;
    int m_thumbHeight = 200;
    int m_pictureWidth = 300;
    int m_pictureHeight = 400;
    int m_timeoutMSec = 30000;
    int m_afterUploadMSec = 1000;
    int m_idleMSec = 10000;
    int m_outageMaxMSec = 5 * 60 * 1000;

    std::atomic<int> m_uploadTries{0};
    std::mutex m_httpMutex;
    std::mutex m_queueMutex;
    std::mutex m_sleepMutex;
    std::condition_variable_any m_sleepWake;
    std::jthread m_worker;
};

} // namespace quellix
