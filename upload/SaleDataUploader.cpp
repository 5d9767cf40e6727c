/*
 * Sends waiting rows of UpLoadData to the server in batches and marks those the server
 * acknowledges. UploadBatch claims the running flag and turns an exception into a result text;
 * inside it Pass reads the rows, has them written as XML, hands them to Post and marks the ids in
 * the reply. The screen and the background thread share this path, each with the database
 * connection of its own thread. Rows the reply does not name stay waiting and are read again by a
 * later pass.
 */
#include "SaleDataUploader.h"

#include "TXMLFormat.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/InputLimits.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace quellix {
namespace {

// Results handed to the caller as they are. StartBackgroundUpload compares with kSucceeded, and
// UploadBatch puts kFailed before the text of an error.
const QString kRunning = QStringLiteral("正在上传数据，请稍等... ...");
const QString kNothing = QStringLiteral("没有检测到需要上传的数据！");
const QString kTidied = QStringLiteral("数据整理完成");
const QString kFailed = QStringLiteral("上传失败");
const QString kSucceeded = QStringLiteral("上传成功");

// The server's reply names the rows it took as "12,13,14". Only whole
// numbers are taken from it; they go into the statement as bound values.
QList<qint64> takenIds(const QString &reply)
{
    QList<qint64> ids;
    // A reply of "12, 13,,x,-4" yields 12 and 13: blanks are trimmed, and empty, non-numeric and
    // non-positive parts are passed over without an error.
    for (const QString &part : reply.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok && id > 0)
            ids << id;
    }
    return ids;
}

} // namespace

SaleDataUploader::SaleDataUploader(Context context) : m_context(std::move(context))
{
    // A pass without its session could not say which shop it uploads for.
    if (!m_context.session)
        throw ProgramError(QStringLiteral("SaleDataUploader without its session"));
}

// The background thread uses this object and the session, so the session, which is not owned here,
// must live until this wait is over.
SaleDataUploader::~SaleDataUploader() { WaitBackground(); }

void SaleDataUploader::WaitBackground()
{
    // The lock keeps two callers from joining the same thread. The background pass itself must not
    // come here, as it would wait for its own end.
    std::lock_guard lock(m_threadLock);
    if (m_background.joinable())
        m_background.join();
}

int SaleDataUploader::WaitingCount()
{
    return DbConnection::forCurrentThread(m_context.settings)
        .scalar(QStringLiteral("select count(*) as nCount from UpLoadData where (bitIsUpLoad=0)"), {}, 0)
        .toInt();
}

int SaleDataUploader::UploadedCount()
{
    return DbConnection::forCurrentThread(m_context.settings)
        .scalar(QStringLiteral("select count(*) from UpLoadData where (bitIsUpLoad<>0)"), {}, 0)
        .toInt();
}

void SaleDataUploader::UploadBatch(QString &result, const Progress &progress)
{
    // Testing and setting the flag is one step, so a background pass and
    // the screen never run together.
    bool expected = false;
    // The loser of the exchange gets kRunning and returns at once; it does not wait for the other
    // pass.
    if (!m_running.compare_exchange_strong(expected, true)) {
        result = kRunning;
        return;
    }
    try {
        result = Pass(progress);
    } catch (const std::exception &e) {
        // The error's text stays at the very end, where StartBackgroundUpload looks for the
        // refused key.
        result = kFailed + QStringLiteral(", ") + QString::fromUtf8(e.what());
    }
    // Reached after a caught error too; a flag left set would turn away every later pass.
    m_running = false;
}

QString SaleDataUploader::Pass(const Progress &progress)
{
    DbConnection &db = DbConnection::forCurrentThread(m_context.settings);
    QList<TXMLFormat::ListedRow> rows;
    {
        QSqlQuery q = db.query(QStringLiteral("select intID,intDataType,vhrDataName,intDataID,vhrDataCol from UpLoadData "
                                              "where (bitIsUpLoad=0) order by intID limit ?"),
                               {kBatchRows});
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toInt(),
                         q.value(4).toString()});
    }
    if (rows.isEmpty())
        return kNothing;

    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    // Rows were found, yet the document can come out empty; then nothing is posted and the pass
    // reports kTidied.
    TXMLFormat::WriteUploadXml(db, rows, m_context.session->ShopId(), stream);
    if (stream.data().isEmpty())
        return kTidied;

    const QString reply = QString::fromUtf8(Post(stream.data(), progress)).trimmed();
    if (reply.isEmpty())
        return kFailed;
    const QList<qint64> ids = takenIds(reply);
    // Counts rows that really changed. The update asks for bitIsUpLoad=0, so a reply of "12,12"
    // counts once, and an id marked earlier adds nothing. One marked row is enough for success,
    // even if others of the batch were not named.
    int marked = 0;
    if (!ids.isEmpty()) {
        const QString now = m_context.session->Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString man = m_context.session->UserName();
        DbTransaction tx(db);
        for (qint64 id : ids)
            marked += db.exec(QStringLiteral("update UpLoadData set bitIsUpLoad=1, dtmUpLoadTime=?, vhrUpLoadMan=? "
                                             "where intID=? and bitIsUpLoad=0"),
                              {now, man, id});
        tx.commit();
    }
    // A reply naming no waiting row took nothing of this pass.
    return marked > 0 ? kSucceeded : kFailed;
}

QString SaleDataUploader::KeyRefusedText()
{
    return QStringLiteral("服务端不接受本店的店铺密钥（服务端管理员可能已生成新的密钥），销售数据未能上传。"
                          "请在“单位信息”的“服务端账户...”中输入新的店铺密钥。");
}

QByteArray SaleDataUploader::Post(const QByteArray &body, const Progress &progress)
{
    const QString base = m_context.session->UploadUrl().trimmed();
    const QUrl address(base);
    if (!address.isValid() || address.scheme().isEmpty() || address.host().isEmpty())
        throw Exception(QStringLiteral("无效的上传地址"));
    // Encoded so that the key cannot break up the query: "a&b" travels as "a%26b".
    const QByteArray key = QUrl::toPercentEncoding(m_context.session->UploadKey());
    const QUrl url(base + QStringLiteral("?Key=") + QString::fromLatin1(key));

    // Made for each post because a manager must be used in the thread it lives in, and passes run
    // on different threads. It stands before the reply so that the reply is destroyed first.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/html"));
    request.setTransferTimeout(m_postTimeoutMSec);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    // Makes the asynchronous post look like a plain call. On the GUI thread other events still run
    // meanwhile, so a new pass may be asked for; m_running turns it away.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (progress)
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop,
                         [&progress](qint64 sent, qint64 total) { progress(sent, total); });
    // Should the transfer timer never fire, the pass still ends.
    QTimer::singleShot(m_postTimeoutMSec + 1000, &loop, [&reply] { reply->abort(); });
    // The answer is a short list of row ids; a longer one is cut off as it comes.
    bool tooLarge = false;
    // The announced total is tested too, so a reply that declares itself too long is stopped
    // early. An unknown total is -1 and passes.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > InputLimits::MaxUploadAnswerBytes || total > InputLimits::MaxUploadAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A reply that has already finished would not signal again, and the loop would never quit.
    if (!reply->isFinished())
        loop.exec();
    // Must come before the error check: abort() sets an error as well, which would be reported as
    // a failed connection.
    if (tooLarge)
        throw Exception(InputLimits::replyTooLargeText(InputLimits::MaxUploadAnswerBytes));
    if (reply->error() != QNetworkReply::NoError) {
        // The key travels in the query: no text that is shown or logged keeps it.
        static const QRegularExpression keyPart(QStringLiteral("Key=[^\\s&]*"), QRegularExpression::CaseInsensitiveOption);
        const QString text = reply->errorString().replace(keyPart, QStringLiteral("Key=***"));
        m_context.session->Log(QStringLiteral("UpLoad Error: ") + address.toString(QUrl::RemoveQuery) + QStringLiteral(" ") + text);
        // Stays 0 when no HTTP answer came, as after a timeout; that separates a server that
        // refused from one that was not reached.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 403)
            throw Exception(KeyRefusedText());
        if (status != 0)
            throw Exception(QStringLiteral("服务端拒绝了上传（HTTP %1），请稍后再试；一直如此请联系服务端管理员。").arg(status));
        throw Exception(QStringLiteral("无法连接服务端，请检查网络和服务端地址，稍后再试。"));
    }
    return reply->readAll();
}

void SaleDataUploader::StartBackgroundUpload()
{
    // Only a shortcut that spares a thread; the exchange in UploadBatch is what decides.
    if (m_running.load() || m_screenOpen.load())
        return;
    std::lock_guard lock(m_threadLock);
    if (m_background.joinable())
        m_background.join();
    m_background = std::jthread([this] {
        QString dropped;
        UploadBatch(dropped);
        // Sales that stay behind for a key the server no longer takes are
        // told once, not left to be found missing at the head shop.
        const bool keyRefused = dropped.endsWith(KeyRefusedText());
        // The first refusal sets the flag and is told; further ones find it set and stay silent.
        // Only a successful background pass clears it, so a refusal after that is told again.
        // Other failures leave it alone.
        if (keyRefused && !m_keyRefusalTold.exchange(true))
            m_context.session->TellShop(KeyRefusedText());
        else if (dropped == kSucceeded)
            m_keyRefusalTold = false;
        // Pass opened a connection for this thread, which is about to end.
        DbConnection::dropForCurrentThread(m_context.settings.databaseFile);
    });
}

} // namespace quellix
