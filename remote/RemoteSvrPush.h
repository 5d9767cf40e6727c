#pragma once

#include "core/data/MemTable.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <typeinfo>

namespace quellix {

class SoapClient;
class Tdm_RemoteSvr;
struct RemoteSvrPushGuard;

// A subscriber of the workstation notifications: the handler method (taken
// as "the same subscriber" by its method, whatever its object) and the
// category it subscribed with.
struct TToShopNotifyCell
{
    using Handler = std::function<bool(int cate, int notifyHandle, const QString &data)>;
    QByteArray method;
    int category = 0;
    Handler handler;
};

// What the servers push to the shop beside the answers to its calls: the
// shop's basic information fetched once after start (named settings, shop
// notices, check figures, newer URLs, coupon data), the messages and the
// card-operation results that come with the heartbeats, and the notifications
// addressed to this workstation with their subscribers. It keeps them in the
// small stores the rest of the system reads and hands them to the GUI thread
// through its event slots. It attaches itself to the remote module's
// heartbeat slots and reaches the servers only through that module.
//
// Start-up wiring: InfoEditionNumber from config.ini [Online]
// SvrInfoEditionNumber, the client context (SerialNumber, BossMobilePhone),
// the card-operation-result switch (settings row 618), the slots; Start()
// after Tdm_RemoteSvr::Start. It is freed before the remote module.
class RemoteSvrPush : public QObject
{
    Q_OBJECT

public:
    // The data the shop sends with each basic-information request (the
    // extra pay modes); called on the basic-information thread.
    class IClientToSvrData
    {
    public:
        virtual ~IClientToSvrData() = default;
        virtual QString ClientToSvrData(int kind) = 0;
    };
    // The reader of the real-time payments' coupon data: while one is set
    // the request asks for them. Called on the basic-information thread.
    class IAlipayCorrDataReader
    {
    public:
        virtual ~IAlipayCorrDataReader() = default;
        virtual void ReadAlipayCorrData(const QDomElement &data) = 0;
    };

    explicit RemoteSvrPush(Tdm_RemoteSvr &remote, QObject *parent = nullptr);
    // Stops and joins its threads; a dispatch waiting for the GUI thread is
    // given up.
    ~RemoteSvrPush() override;
    RemoteSvrPush(const RemoteSvrPush &) = delete;
    RemoteSvrPush &operator=(const RemoteSvrPush &) = delete;

    // Settings the start-up fills before Start.
    void SetInfoEditionNumber(int number) { m_infoEditionNumber = number; }
    int InfoEditionNumber() const { return m_infoEditionNumber; }
    void SetClientContext(const QString &context);
    void SetAlipayCorrDataTimeStamp(const QString &stamp);
    void SetClientToSvrData(std::shared_ptr<IClientToSvrData> source);
    void SetAlipayCorrDataReader(std::shared_ptr<IAlipayCorrDataReader> reader);
    std::shared_ptr<IAlipayCorrDataReader> AlipayCorrDataReader() const;
    // Whether the main heartbeat asks for card-operation results (it does so
    // only while none are held).
    void SetCanCardOperateClientAffirm(bool on) { m_canCardOperateClientAffirm = on; }
    // Pauses of the threads (tests shorten them): the wait for a reachable
    // server, the retry after an error, the notification poll.
    void SetNoServerPauseMSec(int msec) { m_noServerPauseMSec = msec; }
    void SetRetryPauseMSec(int msec) { m_retryPauseMSec = msec; }
    void SetNotifyPollMSec(int msec) { m_notifyPollMSec = msec; }
    // The pause after the n-th failure in a row of the basic information
    // (n from 1): the retry pause, doubled with each further failure up to
    // five minutes, so a server that stays away is not asked every few
    // seconds for hours.
    static int GrowingPauseMSec(int retryPauseMSec, int failures);

    // Starts the basic-information and the notification threads (the second
    // one 100 ms after the first).
    void Start();
    bool BasicInfoDone() const { return m_basicInfoDone; }

    // ---- the basic information --------------------------------------------
    // The request text of GetShopBasicInfo2.
    QString BasicInfoArgs() const;
    // Reads a basic-information reply into the stores; raises a reading
    // error for an attribute that must be a number and is not.
    void ParseBasicInfo(const QString &reply);
    // The value of a named setting, looked up lower-cased; '' when absent.
    QString GetBasicAttr(const QString &name) const;
    QStringList ShopRelationLines() const;
    void GetEnrollIntegrationFeature(int &count, int &avg) const;

    // ---- messages and card-operation results --------------------------------
    // The heartbeat's "SvrNotify" record set from a server (1 main, 2 backup).
    void LoadMsgFromSvr(int serverKind, const QString &recordSetXml);
    // Takes the oldest message; false when there is none.
    bool PopMessageFromSvr(QString &message, QDateTime &time, QString &from, int &svrCate);
    // The heartbeat's "CardOperateResultAffirmData": replaces the results.
    void LoadCardOperateResults(const QString &recordSetXml);
    // The results table itself; read and emptied under ResultsLock().
    MemTable &GetCardOperateResultAffirmData() { return dmd_CardOperateResultAffirmData; }
    QMutex &ResultsLock() const { return m_lock; }
    bool HoldsCardOperateResults() const;
    bool WantCardOperateResults() const;

    // ---- workstation notifications ----------------------------------------
    template <class T>
    void SubscribeToShopNotify(int category, T *object, bool (T::*method)(int, int, const QString &))
    {
        AddSubscriber(category, MethodKey(method),
                      [object, method](int c, int h, const QString &d) { return (object->*method)(c, h, d); });
    }
    template <class T>
    void UnsubscribeToShopNotify(bool (T::*method)(int, int, const QString &))
    {
        RemoveSubscriber(MethodKey(method));
    }
    int SubscriberCount() const;
    // How many listeners a signal of this module has (SIGNAL(...)): the
    // start-up checks that each pushed event reaches its module.
    int ListenerCount(const char *signal) const { return receivers(signal); }
    // Fetches the notifications with a client of the calling thread, hands
    // them to the subscribers on the GUI thread and confirms the ones that
    // asked for it and were taken. Raises what the calls raise.
    void ReceiveToShopNotify();
    // Offers each notification of the document to the subscribers (GUI
    // thread); the handles to confirm, joined by ",".
    QString DispatchToShopNotify(const QDomDocument &notifications);

signals:
    // On the GUI thread, each from its own timer; a listener that raises is
    // logged.
    void SvrInfoEditionArrived(int infoEditionNumber);
    void ShopRelationInfoArrived(const QStringList &lines);
    void EnrollIntegrationFeatureArrived(int count, int avg);
    void MsgFromSvrArrived(int);
    void CardOperateResultAffirmCome(int);

private:
    template <class M>
    static QByteArray MethodKey(M method)
    {
        QByteArray key(typeid(M).name());
        key.append(reinterpret_cast<const char *>(&method), sizeof(method));
        return key;
    }
    void ReceiveToShopNotify(std::stop_token stop);
    void AddSubscriber(int category, const QByteArray &method, TToShopNotifyCell::Handler handler);
    void RemoveSubscriber(const QByteArray &method);

    void BasicInfoThread(std::stop_token stop);
    void ToShopNotifyThread(std::stop_token stop);
    void Pause(std::stop_token stop, int msec);
    bool Running(std::stop_token stop) const;
    void ChangeMainUrls(const QDomElement &element);
    // Runs the dispatch on the GUI thread and waits for it; false when the
    // module is being freed first.
    bool DispatchOnGuiThread(const QDomDocument &doc, QString &confirm, std::stop_token stop);
    void FireSafely(const char *what, const std::function<void()> &fire);

    void Timer_ShowFromSvrInfoTimer();
    void Timer_NotifyEnrollIntegrationFeatureTimer();
    void Timer_ToStopMsgArriveNotifyTimer();
    void Timer_CardOperateResultAffireComeTimer();
    void dmd_MsgFromSvrNewRecord(MemTable &table);
    static void ArmFromAnyThread(QTimer &timer);

    Tdm_RemoteSvr &m_remote;
    // The remote module's heartbeat reader.
    std::shared_ptr<RemoteSvrPushGuard> m_guard;

    // The stores, the lines, the figures and the subscribers: one lock.
    mutable QMutex m_lock;
    MemTable dmd_BasicAttrSet;
    MemTable dmd_MsgFromSvr;
    MemTable dmd_CardOperateResultAffirmData;
    QStringList m_shopRelationLines;
    int m_enrollCount = 0;
    int m_enrollAvg = 0;
    int m_msgSource = 0;
    QList<TToShopNotifyCell> m_subscribers;
    QString m_clientContext;
    QString m_alipayStamp;
    std::shared_ptr<IClientToSvrData> m_clientToSvrData;
    std::shared_ptr<IAlipayCorrDataReader> m_alipayReader;

    std::atomic<int> m_infoEditionNumber{0};
    std::atomic<bool> m_basicInfoDone{false};
    std::atomic<bool> m_canCardOperateClientAffirm{false};
    std::atomic<bool> m_running{true};
    std::atomic<int> m_noServerPauseMSec{1000};
    std::atomic<int> m_retryPauseMSec{5000};
    std::atomic<int> m_notifyPollMSec{1000};

    QTimer Timer_ShowFromSvrInfo;
    QTimer Timer_NotifyEnrollIntegrationFeature;
    QTimer Timer_ToStopMsgArriveNotify;
    QTimer Timer_CardOperateResultAffireCome;

    std::mutex m_sleepMutex;
    std::condition_variable_any m_sleepWake;
    std::jthread m_basicInfoThread;
    std::jthread m_notifyThread;
};

} // namespace quellix
