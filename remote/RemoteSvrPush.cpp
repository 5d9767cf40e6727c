/*
 * Brings server data into this object from background threads and passes it on as signals or
 * handler calls on the object's own (GUI) thread. Start launches two threads: one asks for the
 * basic information until a reply has been taken in, the other polls for workstation
 * notifications, has them dispatched and confirms them. Server messages and card results come in
 * from the remote module's heartbeats through a shared guard. What arrives is stored under m_lock,
 * then a short timer is armed whose handler emits the signal. The destructor ends both threads
 * before it detaches the guard.
 */
#include "RemoteSvrPush.h"

#include "RemoteSvrText.h"

#include "core/tools/DelphiFormat.h"
#include "core/tools/EConvertError.h"
#include "core/tools/FailureLog.h"
#include "SoapClient.h"
#include "SoapTransport.h"
#include "SoapTransportError.h"
#include "Tdm_RemoteSvr.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/data/Tvx_XMLTools.h"

#include <QThread>

#include <algorithm>
#include <chrono>

namespace quellix {
namespace {

using remotesvr::messageOf;

// The integer an attribute must hold; anything else is a reading error.
int intAttribute(const QDomElement &element, const QString &name)
{
    // A missing attribute reads as empty text and raises too: " 12 " gives 12, while "" and "1.5"
    // raise.
    const QString text = element.attribute(name).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(element.attribute(name)));
    return value;
}

// The first record set of a heartbeat value: the value may be the record set
// itself or a document that holds one.
QDomElement recordSetOf(const QDomDocument &doc)
{
    const QDomElement root = doc.documentElement();
    if (root.tagName() == QLatin1String("RecordSet"))
        return root;
    // Without any record set this is a null element, which the callers test for before loading.
    return doc.elementsByTagName(QStringLiteral("RecordSet")).item(0).toElement();
}

} // namespace

// The remote module's heartbeat threads call into this object through its
// slots: once it is freed they find it gone and do nothing. (Its own threads
// use the remote module, so it is freed first.)
// The heartbeats' reader the remote module holds: it outlives the push
// module when a heartbeat is under way, so it reaches the module only while
// the module is alive.
struct RemoteSvrPushGuard : IHeartbeatReader
{
    // Held for the whole of a call into the module, so the destructor, which takes it to clear
    // push, waits until a running call has left.
    std::mutex mutex;
    RemoteSvrPush *push = nullptr;

    // Runs f on the module while it is alive and does nothing afterwards. Since the mutex stays
    // locked meanwhile, f must not come back in through this guard.
    template <class F>
    void withPush(F &&f)
    {
        std::lock_guard lock(mutex);
        if (push)
            f(*push);
    }
    void LoadSvrNotify(int serverKind, const QString &xml) override
    {
        withPush([&](RemoteSvrPush &p) { p.LoadMsgFromSvr(serverKind, xml); });
    }
    void LoadCardOperateResults(const QString &xml) override
    {
        withPush([&](RemoteSvrPush &p) { p.LoadCardOperateResults(xml); });
    }
    void ReceiveToShopNotify() override
    {
        // This call may wait for the GUI thread with the guard's mutex held. The destructor
        // therefore clears m_running before it takes the mutex, which lets that wait end.
        withPush([&](RemoteSvrPush &p) {
            try {
                p.ReceiveToShopNotify();
            } catch (const Exception &) {
                throw;
            } catch (const std::exception &e) {
                // Standard exceptions are turned into Exception, so the heartbeat gets this type
                // for them too, with the text kept.
                throw Exception(messageOf(e));
            }
        });
    }
    bool WantCardOperateResults() override
    {
        // With the module gone the answer stays false, so the heartbeat does not ask for results
        // that nobody would take.
        bool want = false;
        withPush([&](RemoteSvrPush &p) { want = p.WantCardOperateResults(); });
        return want;
    }
};

// Sets up the in-memory tables, the timers and their handlers, and registers with the heartbeats
// last, because they may call in from their own threads from that moment on.
RemoteSvrPush::RemoteSvrPush(Tdm_RemoteSvr &remote, QObject *parent)
    : QObject(parent),
      m_remote(remote)
{
    // One row for each attribute of the BasicInfo element, refilled by ParseBasicInfo and searched
    // by GetBasicAttr.
    dmd_BasicAttrSet.addField(QStringLiteral("intID"), FieldType::AutoInc);
    dmd_BasicAttrSet.addField(QStringLiteral("vhrName"), FieldType::String, 50);
    dmd_BasicAttrSet.addField(QStringLiteral("vhrValue"), FieldType::String, 255);
    dmd_BasicAttrSet.open();

    dmd_MsgFromSvr.addField(QStringLiteral("intID"), FieldType::AutoInc);
    dmd_MsgFromSvr.addField(QStringLiteral("vhrMessage"), FieldType::String, 255);
    dmd_MsgFromSvr.addField(QStringLiteral("dtmTime"), FieldType::DateTime);
    dmd_MsgFromSvr.addField(QStringLiteral("vhrFrom"), FieldType::String, 50);
    dmd_MsgFromSvr.addField(QStringLiteral("intSvrCate"), FieldType::Integer);
    // The hook stamps new rows with the kind of server they came from, which LoadMsgFromSvr notes
    // just before it loads.
    dmd_MsgFromSvr.onNewRecord = [this](MemTable &t) { dmd_MsgFromSvrNewRecord(t); };
    dmd_MsgFromSvr.open();

    for (const char *name : {"intID", "intType", "intDetailID"})
        dmd_CardOperateResultAffirmData.addField(QLatin1String(name), FieldType::Integer);
    for (const char *name : {"vhrCardNo", "vhrBillCode", "vhrItemName"})
        dmd_CardOperateResultAffirmData.addField(QLatin1String(name), FieldType::String, 50);
    dmd_CardOperateResultAffirmData.addField(QStringLiteral("decMoney"), FieldType::Float);
    dmd_CardOperateResultAffirmData.addField(QStringLiteral("decTime"), FieldType::Float);
    dmd_CardOperateResultAffirmData.addField(QStringLiteral("dtmTime"), FieldType::DateTime);
    dmd_CardOperateResultAffirmData.open();

    for (QTimer *t : {&Timer_ShowFromSvrInfo, &Timer_NotifyEnrollIntegrationFeature, &Timer_ToStopMsgArriveNotify,
                      &Timer_CardOperateResultAffireCome}) {
        // Single-shot with a short delay: arming a timer that is already running restarts it, so
        // several arrivals within 10 ms end in one signal.
        t->setSingleShot(true);
        t->setInterval(10);
    }
    connect(&Timer_ShowFromSvrInfo, &QTimer::timeout, this, &RemoteSvrPush::Timer_ShowFromSvrInfoTimer);
    connect(&Timer_NotifyEnrollIntegrationFeature, &QTimer::timeout, this,
            &RemoteSvrPush::Timer_NotifyEnrollIntegrationFeatureTimer);
    connect(&Timer_ToStopMsgArriveNotify, &QTimer::timeout, this, &RemoteSvrPush::Timer_ToStopMsgArriveNotifyTimer);
    connect(&Timer_CardOperateResultAffireCome, &QTimer::timeout, this,
            &RemoteSvrPush::Timer_CardOperateResultAffireComeTimer);

    // The heartbeats hand their record sets and flags over through the
    // remote module's reader.
    m_guard = std::make_shared<RemoteSvrPushGuard>();
    m_guard->push = this;
    remote.SetHeartbeatReader(m_guard);
}

RemoteSvrPush::~RemoteSvrPush()
{
    // A dispatch waiting for this (GUI) thread sees m_running cleared and
    // gives up, so a heartbeat inside a slot leaves it before the guard is
    // taken below.
    m_running = false;
    // Both threads are asked to stop before either is joined, so they wind down side by side. The
    // token also ends a Pause and is the one given to the SOAP clients.
    m_basicInfoThread.request_stop();
    m_notifyThread.request_stop();
    m_sleepWake.notify_all();
    if (m_basicInfoThread.joinable())
        m_basicInfoThread.join();
    if (m_notifyThread.joinable())
        m_notifyThread.join();
    {
        // The threads are gone by now, but a heartbeat may still be inside a guard call; this lock
        // waits for it. Later calls find push null and return.
        std::lock_guard lock(m_guard->mutex);
        m_guard->push = nullptr;
    }
    for (QTimer *t : {&Timer_ShowFromSvrInfo, &Timer_NotifyEnrollIntegrationFeature, &Timer_ToStopMsgArriveNotify,
                      &Timer_CardOperateResultAffireCome})
        t->stop();
}

// BasicInfoThread reads the context anew for each attempt, so a change reaches the next request
// and not one already sent.
void RemoteSvrPush::SetClientContext(const QString &context)
{
    QMutexLocker lock(&m_lock);
    m_clientContext = context;
}

// Sent along with the basic-information request while an Alipay reader is attached.
void RemoteSvrPush::SetAlipayCorrDataTimeStamp(const QString &stamp)
{
    QMutexLocker lock(&m_lock);
    m_alipayStamp = stamp;
}

void RemoteSvrPush::Start()
{
    // Set before the threads exist: a thread that found it false would leave its loop at once
    // without asking for anything.
    m_running = true;
    m_basicInfoThread = std::jthread([this](std::stop_token stop) { BasicInfoThread(stop); });
    m_notifyThread = std::jthread([this](std::stop_token stop) {
        // The threads' first requests do not leave together.
        Pause(stop, 100);
        ToShopNotifyThread(stop);
    });
}

// Three things can end the loops: this object's own flag, the remote module shutting down, and the
// stop token of the single thread.
bool RemoteSvrPush::Running(std::stop_token stop) const
{
    return m_running && m_remote.Running() && !stop.stop_requested();
}

void RemoteSvrPush::Pause(std::stop_token stop, int msec)
{
    if (msec <= 0)
        return;
    std::unique_lock lock(m_sleepMutex);
    // Returns early when the token is stopped or m_running is cleared, so a pause of minutes does
    // not hold up the destructor.
    m_sleepWake.wait_for(lock, stop, std::chrono::milliseconds(msec), [this] { return !m_running; });
}

void RemoteSvrPush::ArmFromAnyThread(QTimer &timer)
{
    // A QTimer may be started only on the thread it lives in. The queued call moves the start
    // there and returns at once to the calling thread.
    QMetaObject::invokeMethod(&timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

// A handler run from a timer must not unwind through the event loop: what it
// raises goes to the log.
void RemoteSvrPush::FireSafely(const char *what, const std::function<void()> &fire)
{
    try {
        fire();
    } catch (...) {
        m_remote.LogError(QLatin1String(what) + QStringLiteral(": ") + FailureLog::CurrentText());
    }
}

// ---- the basic information --------------------------------------------------

void RemoteSvrPush::SetClientToSvrData(std::shared_ptr<IClientToSvrData> source)
{
    QMutexLocker lock(&m_lock);
    m_clientToSvrData = std::move(source);
}

// Attaching a reader also changes the request: BasicInfoArgs announces the Alipay ability while
// one is held.
void RemoteSvrPush::SetAlipayCorrDataReader(std::shared_ptr<IAlipayCorrDataReader> reader)
{
    QMutexLocker lock(&m_lock);
    m_alipayReader = std::move(reader);
}

// Hands out a counted reference, so a reader that is replaced meanwhile lives on until its current
// user is done with it.
std::shared_ptr<RemoteSvrPush::IAlipayCorrDataReader> RemoteSvrPush::AlipayCorrDataReader() const
{
    QMutexLocker lock(&m_lock);
    return m_alipayReader;
}

// Copies the shared values under m_lock and builds the parameter string from the copies, since
// setters may run on another thread meanwhile.
QString RemoteSvrPush::BasicInfoArgs() const
{
    QString context, stamp;
    {
        QMutexLocker lock(&m_lock);
        context = m_clientContext;
        stamp = m_alipayStamp;
    }
    QString p;
    // The edition of the last relation lines ParseBasicInfo took over.
    Tvx_StrTools::SetParamValue(p, QStringLiteral("InfoEditionNumber"), QString::number(m_infoEditionNumber));
    if (!context.isEmpty())
        Tvx_StrTools::SetParamValue(p, QStringLiteral("ClientContext"), context);
    std::shared_ptr<IClientToSvrData> clientData;
    {
        // The source is copied out and asked after the lock is released, so nobody waits for
        // m_lock while it builds its text.
        QMutexLocker lock(&m_lock);
        clientData = m_clientToSvrData;
    }
    if (clientData)
        Tvx_StrTools::SetParamValue(p, QStringLiteral("ClientToSvrData"), clientData->ClientToSvrData(1));
    // Announced only with a reader attached, because ParseBasicInfo drops the Alipay part of a
    // reply when there is none.
    if (AlipayCorrDataReader()) {
        Tvx_StrTools::SetParamValue(p, QStringLiteral("CanAlipayRealPay"), QStringLiteral("1"));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("AlipayCorrDataTimeStamp"), stamp);
    }
    return p;
}

// Doubles the pause with each failure after the first, up to five minutes. From 5000 ms, failures
// 1, 2 and 3 give 5000, 10000 and 20000, and failure 7 would give 320000 and is cut to 300000. A
// base pause above five minutes is kept as it is, and a negative one counts as 0.
int RemoteSvrPush::GrowingPauseMSec(int retryPauseMSec, int failures)
{
    constexpr qint64 kLongest = 5 * 60 * 1000;
    qint64 pause = std::max(retryPauseMSec, 0);
    // Doubling stops once the limit is reached, so a long run of failures cannot overflow the
    // value.
    for (int i = 1; i < failures && pause < kLongest; ++i)
        pause *= 2;
    return int(std::min<qint64>(pause, std::max<qint64>(kLongest, retryPauseMSec)));
}

// Repeats the request until one reply has been taken in or the thread is stopped. A transport
// failure just waits and retries, while the first failure of another sort tries a new log-in
// before the growing pauses begin.
void RemoteSvrPush::BasicInfoThread(std::stop_token stop)
{
    m_basicInfoDone = false;
    // One client for each server, made on first use and found at kind - 1, so the two server kinds
    // have to be 1 and 2.
    std::array<std::unique_ptr<SoapClient>, 2> clients;
    bool firstError = true;
    int failures = 0;
    // Each call counts one more failure, so it belongs only where a pause follows an actual
    // failure.
    auto retryPause = [&] { return GrowingPauseMSec(m_retryPauseMSec, ++failures); };
    while (Running(stop)) {
        const QString args = BasicInfoArgs();
        // The user's enable flags are not asked: the information comes from
        // whichever server answers.
        int kind = 0;
        // The main server is preferred unless the Redu server acts as adapter; then, or when the
        // main server cannot be reached, the Redu server is asked if it is accessible.
        if (m_remote.MainSvrCanAccess() && !m_remote.ReduSvrIsAdapter())
            kind = Tdm_RemoteSvr::MainServer;
        else if (m_remote.ReduSvrCanAccess())
            kind = Tdm_RemoteSvr::ReduServer;
        else {
            // Having no server to ask does not count as a failure, so the retry pauses do not grow
            // while the shop is offline.
            Pause(stop, m_noServerPauseMSec);
            continue;
        }
        try {
            auto &client = clients[std::size_t(kind - 1)];
            if (!client)
                client = m_remote.NewClient(kind, Tdm_RemoteSvr::ServiceBasic, stop);
            // Set before each attempt, because the server's address may have changed since the
            // client was made.
            client->setUrl(m_remote.ServiceURL(kind, Tdm_RemoteSvr::ServiceBasic));
            try {
                const QString reply = client->Invoke(QStringLiteral("GetShopBasicInfo2"),
                                                     {SoapArg::integer(QStringLiteral("nShopID"), 0),
                                                      SoapArg::text(QStringLiteral("sArgs"), args)});
                if (!reply.isEmpty())
                    ParseBasicInfo(reply);
                // Any answer ends the thread's work, an empty one included. If ParseBasicInfo
                // raises, this line is not reached and the handlers below arrange a retry.
                break;
            } catch (const SoapTransportError &e) {
                // A call broken off by the shutdown is no failure, so it is neither logged nor
                // retried.
                if (!Running(stop))
                    break;
                m_remote.LogError(QStringLiteral("GetShopBasicInfo2: ") + e.message());
                Pause(stop, retryPause());
            } catch (const std::exception &e) {
                if (!Running(stop))
                    break;
                // At start-up the thread may ask before the shop's log-in is
                // through: the refusal of a missing session is no fault while
                // the log-in below can still mend it.
                if (!firstError || !messageOf(e).contains(QStringLiteral("店铺未登录或登录已失效")))
                    m_remote.LogError(QStringLiteral("GetShopBasicInfo2: ") + messageOf(e));
                // The log-in remedy is tried once; from the second refusal on the thread just
                // waits longer each time.
                if (!firstError) {
                    Pause(stop, retryPause());
                    continue;
                }
                // The first refusal may be a lost session: log in again on
                // this thread's client and ask at once.
                firstError = false;
                try {
                    // A session that still holds means the refusal had another cause, so the
                    // thread waits. After a fresh log-in it asks again without a pause.
                    if (m_remote.IsLogined(kind, client.get()))
                        Pause(stop, retryPause());
                    else
                        m_remote.Login(kind, client.get());
                } catch (const std::exception &loginError) {
                    m_remote.LogError(QStringLiteral("GetShopBasicInfo2: ") + messageOf(loginError));
                    Pause(stop, retryPause());
                }
            }
        } catch (const std::exception &e) {
            // Setting up the client failed (the URL of a server just changed).
            m_remote.LogError(QStringLiteral("GetShopBasicInfo2: ") + messageOf(e));
            Pause(stop, retryPause());
        }
    }
    // Set after a stop as well, so it says that the thread is through and not that the information
    // arrived.
    m_basicInfoDone = true;
    // The clients are freed before the transport resources of the thread that used them are
    // released.
    clients = {};
    SoapTransport::releaseForCurrentThread();
}

// Takes each part of the reply on its own; a part that is absent is skipped. An unreadable number
// raises, which leaves the parts before it in force and those after it untouched, and
// BasicInfoThread then asks again.
void RemoteSvrPush::ParseBasicInfo(const QString &reply)
{
    const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
    {
        QMutexLocker lock(&m_lock);
        // Cleared first, so a reply without relation lines leaves none of the old ones behind.
        m_shopRelationLines.clear();
    }

    if (const QDomElement attrs = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/BasicInfo"), false); !attrs.isNull()) {
        const QDomNamedNodeMap map = attrs.attributes();
        QMutexLocker lock(&m_lock);
        // The table is replaced as a whole under one lock, so a reader of GetBasicAttr does not
        // meet a mix of two replies.
        dmd_BasicAttrSet.emptyTable();
        for (int i = 0; i < map.count(); ++i) {
            const QDomAttr a = map.item(i).toAttr();
            dmd_BasicAttrSet.append();
            // Stored in lower case to match the lower-cased name GetBasicAttr searches for.
            dmd_BasicAttrSet.setValue(QStringLiteral("vhrName"), a.name().toLower());
            dmd_BasicAttrSet.setValue(QStringLiteral("vhrValue"), a.value());
            dmd_BasicAttrSet.post();
        }
    }

    if (const QDomElement set = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/ShopRelationInfoSet"), false);
        !set.isNull()) {
        QStringList lines;
        for (QDomElement line = set.firstChildElement(); !line.isNull(); line = line.nextSiblingElement())
            lines << line.text();
        if (!lines.isEmpty()) {
            // Read before anything is stored: if it raises, the old edition number stays, and the
            // next request does not claim lines that were not taken over.
            const int edition = intAttribute(set, QStringLiteral("InfoEditionNumber"));
            {
                QMutexLocker lock(&m_lock);
                m_shopRelationLines = lines;
            }
            m_infoEditionNumber = edition;
            ArmFromAnyThread(Timer_ShowFromSvrInfo);
        }
    }

    if (const QDomElement enroll = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/EnrollIntegrationFeature"), false);
        !enroll.isNull()) {
        // Both numbers are read before the lock, so a bad second one cannot leave a new count
        // beside an old average.
        const int count = intAttribute(enroll, QStringLiteral("Count"));
        const int avg = intAttribute(enroll, QStringLiteral("Avg"));
        {
            QMutexLocker lock(&m_lock);
            m_enrollCount = count;
            m_enrollAvg = avg;
        }
        ArmFromAnyThread(Timer_NotifyEnrollIntegrationFeature);
    }

    if (const QDomElement keys =
            Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/LocalGlobalKeyCorrSetCheckData"), false);
        !keys.isNull()) {
        // As above, a bad number raises before anything is handed to the remote module.
        const int count = intAttribute(keys, QStringLiteral("Count"));
        const int checkWord = intAttribute(keys, QStringLiteral("CheckWord"));
        m_remote.SetSvrKeyCorrCheckData(count, checkWord);
    }

    if (m_remote.AutoUpdateSvrURL()) {
        // Caught here because a refused address must not cost the rest of the reply: passed on, it
        // would skip the Alipay part and make the thread fetch everything again.
        try {
            if (const QDomElement urls = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/ServiceBaseURL"), false);
                !urls.isNull())
                ChangeMainUrls(urls);
        } catch (const std::exception &e) {
            m_remote.LogError(Format(QStringLiteral("提取调用服务器URL出错: %s"), {messageOf(e)}));
        }
    }

    // The reader is called on the thread that fetched the information and without m_lock held, so
    // it must not touch widgets directly.
    if (const QDomElement alipay = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/AlipayCorrData"), false);
        !alipay.isNull())
        if (const std::shared_ptr<IAlipayCorrDataReader> reader = AlipayCorrDataReader())
            reader->ReadAlipayCorrData(alipay);
}

void RemoteSvrPush::ChangeMainUrls(const QDomElement &element)
{
    // The server names hosts; an address that is no https URL, or plain http
    // to a host the configuration does not name or allow, is refused rather
    // than called.
    const auto url1 = m_remote.CheckAnnouncedUrl(element.attribute(QStringLiteral("URL_1")), true);
    const auto url2 = m_remote.CheckAnnouncedUrl(element.attribute(QStringLiteral("URL_2")), true);
    if (!url1 || !url2)
        throw Exception(QStringLiteral("neither https nor on a configured or allowed host: ")
                        + element.attribute(QStringLiteral("URL_1")) + QStringLiteral(", ")
                        + element.attribute(QStringLiteral("URL_2")));
    // Without a first address the element names no server: the shop keeps its own.
    if (url1->isEmpty())
        return;
    // Reached only when both addresses passed the check, so a refused one rejects the pair and the
    // held addresses stay.
    m_remote.AdoptBasicInfoUrls(*url1, *url2);
}

// Letter case in the name does not matter. An unknown name and an attribute without a value both
// give a null string, so a caller cannot tell them apart.
QString RemoteSvrPush::GetBasicAttr(const QString &name) const
{
    QMutexLocker lock(&m_lock);
    const int row = dmd_BasicAttrSet.findRow(dmd_BasicAttrSet.fieldIndex(QStringLiteral("vhrName")), name.toLower());
    if (row < 0)
        return QString();
    const QVariant value = dmd_BasicAttrSet.valueAt(row, dmd_BasicAttrSet.fieldIndex(QStringLiteral("vhrValue")));
    return value.isValid() ? value.toString() : QString();
}

QStringList RemoteSvrPush::ShopRelationLines() const
{
    QMutexLocker lock(&m_lock);
    return m_shopRelationLines;
}

// Both values are read under one lock, so they belong to the same reply.
void RemoteSvrPush::GetEnrollIntegrationFeature(int &count, int &avg) const
{
    QMutexLocker lock(&m_lock);
    count = m_enrollCount;
    avg = m_enrollAvg;
}

void RemoteSvrPush::Timer_ShowFromSvrInfoTimer()
{
    Timer_ShowFromSvrInfo.stop();
    // The two signals are fired separately, so a handler that raises on the first does not keep
    // the second from going out.
    FireSafely("OnSvrInfoEdition", [this] { emit SvrInfoEditionArrived(m_infoEditionNumber); });
    FireSafely("OnShopRelationInfo", [this] { emit ShopRelationInfoArrived(ShopRelationLines()); });
}

void RemoteSvrPush::Timer_NotifyEnrollIntegrationFeatureTimer()
{
    Timer_NotifyEnrollIntegrationFeature.stop();
    FireSafely("OnEnrollIntegrationFeature", [this] {
        int count = 0, avg = 0;
        // Read when the timer fires, so after two replies in quick succession the one signal
        // carries the newer numbers.
        GetEnrollIntegrationFeature(count, avg);
        emit EnrollIntegrationFeatureArrived(count, avg);
    });
}

// ---- messages and card-operation results ------------------------------------

void RemoteSvrPush::dmd_MsgFromSvrNewRecord(MemTable &table)
{
    // Reads m_msgSource without locking: the load that creates the rows already holds m_lock.
    table.setValue(QStringLiteral("intSvrCate"), m_msgSource);
}

// Called through the guard on a heartbeat thread. The text is parsed before m_lock is taken, so
// bad XML raises without touching the table and a long text keeps nobody waiting.
void RemoteSvrPush::LoadMsgFromSvr(int serverKind, const QString &recordSetXml)
{
    const QDomDocument doc = Tvx_XMLTools::ParseXml(recordSetXml);
    const QDomElement recordSet = recordSetOf(doc);
    bool holds = false;
    {
        QMutexLocker lock(&m_lock);
        // Set under the same lock as the load, so a load from the other server cannot change the
        // stamp between the rows.
        m_msgSource = serverKind;
        if (!recordSet.isNull())
            Tvx_XMLTools::LoadDataSetFromXmlEx(recordSet, dmd_MsgFromSvr, {}, QString(), true);
        // The table is tested and not the record set: a value without one still arms the timer
        // while older messages are unread.
        holds = !dmd_MsgFromSvr.isEmpty();
    }
    if (holds)
        ArmFromAnyThread(Timer_ToStopMsgArriveNotify);
}

// Takes the first waiting message and removes it. One signal may stand for several messages, so a
// receiver calls this until it answers false; the output arguments are then left unchanged.
bool RemoteSvrPush::PopMessageFromSvr(QString &message, QDateTime &time, QString &from, int &svrCate)
{
    QMutexLocker lock(&m_lock);
    if (dmd_MsgFromSvr.isEmpty())
        return false;
    dmd_MsgFromSvr.first();
    message = dmd_MsgFromSvr.asString(QStringLiteral("vhrMessage"));
    time = dmd_MsgFromSvr.asDateTime(QStringLiteral("dtmTime"));
    from = dmd_MsgFromSvr.asString(QStringLiteral("vhrFrom"));
    svrCate = dmd_MsgFromSvr.asInteger(QStringLiteral("intSvrCate"));
    dmd_MsgFromSvr.remove();
    return true;
}

void RemoteSvrPush::Timer_ToStopMsgArriveNotifyTimer()
{
    Timer_ToStopMsgArriveNotify.stop();
    FireSafely("OnMsgFromSvrArrived", [this] { emit MsgFromSvrArrived(0); });
}

// Replaces the whole earlier set, which is why WantCardOperateResults asks for a new one only
// after the old one is gone.
void RemoteSvrPush::LoadCardOperateResults(const QString &recordSetXml)
{
    const QDomDocument doc = Tvx_XMLTools::ParseXml(recordSetXml);
    const QDomElement recordSet = recordSetOf(doc);
    bool holds = false;
    {
        QMutexLocker lock(&m_lock);
        dmd_CardOperateResultAffirmData.emptyTable();
        if (!recordSet.isNull())
            Tvx_XMLTools::LoadDataSetFromXmlEx(recordSet, dmd_CardOperateResultAffirmData, {}, QString(), true);
        holds = !dmd_CardOperateResultAffirmData.isEmpty();
    }
    if (holds)
        ArmFromAnyThread(Timer_CardOperateResultAffireCome);
}

bool RemoteSvrPush::HoldsCardOperateResults() const
{
    QMutexLocker lock(&m_lock);
    return !dmd_CardOperateResultAffirmData.isEmpty();
}

// True while the feature is on and the table is empty, so results still waiting to be handled are
// not overwritten by the next heartbeat.
bool RemoteSvrPush::WantCardOperateResults() const
{
    return m_canCardOperateClientAffirm && !HoldsCardOperateResults();
}

void RemoteSvrPush::Timer_CardOperateResultAffireComeTimer()
{
    Timer_CardOperateResultAffireCome.stop();
    FireSafely("OnCardOperateResultAffirmCome", [this] { emit CardOperateResultAffirmCome(0); });
}

// ---- workstation notifications ---------------------------------------------

void RemoteSvrPush::AddSubscriber(int category, const QByteArray &method, TToShopNotifyCell::Handler handler)
{
    // The method name is the key. Adding it a second time changes nothing: the first category and
    // handler stay.
    QMutexLocker lock(&m_lock);
    for (const TToShopNotifyCell &cell : std::as_const(m_subscribers))
        if (cell.method == method)
            return;
    // Appending also sets the order in which DispatchToShopNotify offers a notification.
    m_subscribers.append(TToShopNotifyCell{method, category, std::move(handler)});
}

// A dispatch under way works on its own copy of the list, so it can still call a handler removed
// meanwhile; what that handler uses has to outlive the dispatch.
void RemoteSvrPush::RemoveSubscriber(const QByteArray &method)
{
    QMutexLocker lock(&m_lock);
    for (int i = 0; i < m_subscribers.size(); ++i)
        if (m_subscribers.at(i).method == method) {
            // AddSubscriber keeps method names unique, so the search can end at the first match.
            m_subscribers.removeAt(i);
            return;
        }
}

int RemoteSvrPush::SubscriberCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_subscribers.size());
}

// Polls with a cheap status call and fetches the notifications themselves only when the answer is
// "1". A failure does not end the thread; it waits the usual interval and asks again.
void RemoteSvrPush::ToShopNotifyThread(std::stop_token stop)
{
    std::array<std::unique_ptr<SoapClient>, 2> clients;
    QString lastError;
    while (Running(stop)) {
        try {
            const bool main = m_remote.MainSvrCanAccess();
            // Without a subscriber nobody would take a notification, so the server is not asked at
            // all.
            if (SubscriberCount() > 0 && !m_remote.ReduSvrIsAdapter() && (main || m_remote.ReduSvrCanAccess())) {
                const int kind = main ? Tdm_RemoteSvr::MainServer : Tdm_RemoteSvr::ReduServer;
                auto &client = clients[std::size_t(kind - 1)];
                if (!client)
                    client = m_remote.NewClient(kind, Tdm_RemoteSvr::ServiceBasic, stop);
                client->setUrl(m_remote.ServiceURL(kind, Tdm_RemoteSvr::ServiceBasic));
                const QString status = client->Invoke(
                    QStringLiteral("GetToShopNotifyStatus"),
                    {SoapArg::integer(QStringLiteral("nShopID"), m_remote.GetShopIDInt()),
                     SoapArg::integer(QStringLiteral("nStationID"), m_remote.StationID())});
                if (status.trimmed() == QLatin1String("1"))
                    ReceiveToShopNotify(stop);
            }
            // Forgotten after a pass without failure, so the same fault is logged again when it
            // returns later.
            lastError.clear();
        } catch (const std::exception &e) {
            // The next poll asks again; the same failure is logged once.
            const QString text = messageOf(e);
            if (Running(stop) && text != lastError)
                m_remote.LogError(QStringLiteral("ToShopNotify: ") + text);
            lastError = text;
        }
        Pause(stop, m_notifyPollMSec);
    }
    clients = {};
    SoapTransport::releaseForCurrentThread();
}

void RemoteSvrPush::ReceiveToShopNotify()
{
    // The heartbeat's way in has no thread token to pass. An empty token never reports a stop, so
    // a wait for the GUI thread then ends early only through m_running.
    ReceiveToShopNotify(std::stop_token());
}

// Fetches the waiting notifications, has them handled on the GUI thread and then reports the
// handles to confirm. One client does both calls, so the confirmation goes to the server that
// handed them out.
void RemoteSvrPush::ReceiveToShopNotify(std::stop_token stop)
{
    const int kind = m_remote.ChooseServer();
    const auto client = m_remote.NewClient(kind, Tdm_RemoteSvr::ServiceBasic, stop);
    const QString reply =
        client->Invoke(QStringLiteral("GetToShopNotifySet"), {SoapArg::integer(QStringLiteral("nShopID"), 0),
                                                              SoapArg::integer(QStringLiteral("nStationID"),
                                                                               m_remote.StationID())});
    if (reply.isEmpty())
        return;
    const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
    QString confirm;
    // When the wait was given up the list is unknown, so nothing is confirmed.
    if (!DispatchOnGuiThread(doc, confirm, stop))
        return;
    // Sent after a completed dispatch even if the list is empty.
    client->Invoke(QStringLiteral("ToShopNotifyReceiveComplete"),
                   {SoapArg::integer(QStringLiteral("nShopID"), m_remote.GetShopIDInt()),
                    SoapArg::integer(QStringLiteral("nStationID"), m_remote.StationID()),
                    SoapArg::text(QStringLiteral("sData"), confirm)});
}

bool RemoteSvrPush::DispatchOnGuiThread(const QDomDocument &doc, QString &confirm, std::stop_token stop)
{
    // On the GUI thread itself the call is made directly; waiting there for a queued call would
    // block the very loop that has to run it.
    if (QThread::currentThread() == thread()) {
        confirm = DispatchToShopNotify(doc);
        return true;
    }
    // Shared by the waiting thread and the posted call, since the waiter may give up and return
    // before the call runs. The counted reference keeps the mutex and the condition alive for
    // whichever is last.
    struct Outcome
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QString confirm;
    };
    const auto outcome = std::make_shared<Outcome>();
    // Posted with this object as context: freed first, the call is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, doc, outcome] {
            // The handlers run before the mutex is taken, so the waiting thread can go on checking
            // for a stop however long they need.
            const QString list = DispatchToShopNotify(doc);
            std::lock_guard lock(outcome->mutex);
            outcome->confirm = list;
            outcome->finished = true;
            outcome->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(outcome->mutex);
    while (!outcome->finished) {
        if (!m_running || stop.stop_requested())
            return false;
        // Neither m_running nor the stop token signals this condition, so the wait wakes every 50
        // ms to look at them.
        outcome->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    confirm = outcome->confirm;
    return true;
}

// Offers each notification to the subscribers in turn until one takes it, and answers the handles
// to confirm. With handles 7 and 9 marked ShouldCheck and 8 not, and a handler raising on 9, the
// answer is "7". A marked notification that no subscriber takes is confirmed as well.
QString RemoteSvrPush::DispatchToShopNotify(const QDomDocument &notifications)
{
    QList<TToShopNotifyCell> subscribers;
    {
        // Handlers are called on a copy without m_lock held, so they may add or remove subscribers
        // themselves.
        QMutexLocker lock(&m_lock);
        subscribers = m_subscribers;
    }
    QStringList confirm;
    const QDomElement root = notifications.documentElement();
    for (QDomElement n = root.firstChildElement(); !n.isNull(); n = n.nextSiblingElement()) {
        int cate = 0, handle = 0, shouldCheck = 0;
        QString data;
        try {
            cate = intAttribute(n, QStringLiteral("Cate"));
            handle = intAttribute(n, QStringLiteral("NotifyHandle"));
            data = n.attribute(QStringLiteral("NotifyData"));
            shouldCheck = intAttribute(n, QStringLiteral("ShouldCheck"));
        } catch (const std::exception &e) {
            // What follows cannot be trusted either: nothing further is taken
            // or confirmed.
            m_remote.LogError(QStringLiteral("ToShopNotify: ") + messageOf(e));
            break;
        }
        bool failed = false;
        for (const TToShopNotifyCell &cell : std::as_const(subscribers)) {
            try {
                // True means the notification is taken, and later subscribers do not see it.
                if (cell.handler(cate, handle, data))
                    break;
            } catch (...) {
                // The failure ends this notification only; the loop goes on with the next one.
                m_remote.LogError(QStringLiteral("ToShopNotify %1: ").arg(handle) + FailureLog::CurrentText());
                failed = true;
                break;
            }
        }
        // A notification its handler could not take is left unconfirmed, so
        // the server offers it again instead of counting it as done.
        if (shouldCheck != 0 && !failed)
            confirm << QString::number(handle);
    }
    return confirm.join(QLatin1Char(','));
}

// ---- the main URLs the basic information names -------------------------------

void Tdm_RemoteSvr::AdoptBasicInfoUrls(const QString &url1, const QString &url2)
{
    QString old1, old2;
    {
        QMutexLocker lock(&m_lock);
        // Letter case is ignored. A different first address counts as a change only if one is
        // already held, so an empty first address is not filled in while the second stays the
        // same.
        const bool changed = (url1.compare(m_mainUrl1, Qt::CaseInsensitive) != 0 && !m_mainUrl1.isEmpty())
            || url2.compare(m_mainUrl2, Qt::CaseInsensitive) != 0;
        if (!changed)
            return;
        // Kept for the log line, which is written after the lock is released.
        old1 = m_mainUrl1;
        old2 = m_mainUrl2;
        // The directory itself is no shop server of its own.
        if (url1.compare(m_serviceBaseUrl, Qt::CaseInsensitive) != 0)
            m_mainUrl1 = url1;
        // Taken over even when the first address was the directory and the held first address
        // stayed.
        m_mainUrl2 = url2;
    }
    Log(QStringLiteral("Shop server URLs changed by the basic information: %1, %2 -> %3, %4")
            .arg(old1, old2, url1, url2));
    // Queued because this runs on the basic-information thread, while the timer has to be started
    // on its own.
    QMetaObject::invokeMethod(&Timer_ShopSvrUrlChanged, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

} // namespace quellix
