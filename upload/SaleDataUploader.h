#pragma once

#include "ISaleUploadSession.h"
#include "core/sys/DbSettings.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace quellix {

// One upload pass of the sale data at a time in the process: up to 50
// waiting rows of UpLoadData written as one document, posted to the shop's
// /UpLoad.ashx, and the rows the server names marked uploaded with the time
// and user. The upload screen runs passes on the GUI thread; a settled bill
// starts one on a thread of its own.
class SaleDataUploader
{
public:
    // What a pass needs from the running program.
    struct Context
    {
        DbSettings settings;
        // Required: the shop, the address and key, the user, the clock, the log.
        ISaleUploadSession *session = nullptr;
    };
    // (bytes sent, bytes announced) while the screen's post runs.
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    static constexpr int kBatchRows = 50;
    // What a pass says when the server refuses the shop's key.
    static QString KeyRefusedText();

    explicit SaleDataUploader(Context context);
    // Waits for a background pass to end.
    ~SaleDataUploader();
    SaleDataUploader(const SaleDataUploader &) = delete;
    SaleDataUploader &operator=(const SaleDataUploader &) = delete;

    // One pass; the result is one of the pass's texts ("上传成功" ...).
    void UploadBatch(QString &result, const Progress &progress = {});
    // A pass on a thread of its own, its result dropped; nothing when a pass
    // runs or the upload screen is open.
    void StartBackgroundUpload();
    // Waits until the background pass (if any) has ended.
    void WaitBackground();

    bool Running() const { return m_running.load(); }
    void SetScreenOpen(bool open) { m_screenOpen = open; }
    bool ScreenOpen() const { return m_screenOpen.load(); }
    // How long one post may take (60 s).
    void SetPostTimeoutMSec(int msec) { m_postTimeoutMSec = msec; }

    int WaitingCount();
    int UploadedCount();

private:
    QString Pass(const Progress &progress);
    QByteArray Post(const QByteArray &body, const Progress &progress);

    Context m_context;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_keyRefusalTold{false};
    std::atomic<bool> m_screenOpen{false};
    int m_postTimeoutMSec = 60000;
    std::mutex m_threadLock;
    std::jthread m_background;
};

} // namespace quellix
