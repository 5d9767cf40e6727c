#pragma once

#include "CallWorkerSet.h"
#include "IGenericRemoteCall.h"
#include "IHeartbeatReader.h"
#include "ILocalReduCall.h"
#include "IRemoteWaitUi.h"
#include "SoapClient.h"
#include "SoapClientLease.h"
#include "TAsynBlockCallRecord.h"
#include "TCannotDisposeException.h"
#include "TCardNoNotFoundException.h"
#include "SoapProxy.h"
#include "SoapTimeouts.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace quellix {

class Secrets;
class ServerCookieStore;

// The client of the makers' web services: the main and the backup server with
// two base URLs each, the eight shared SOAP clients, the heartbeat threads
// that find out whether each server answers and how fast, the choice of the
// server for a call, the refresh of the URLs the servers announce, the proxy
// and time-outs, and the log-out at shutdown. Other modules reach the server
// only through it; it reaches them only through its signals and the heartbeat reader.
//
// Start-up wiring (the shell's start-up builds it): LogWritten to the log relay of
// Tdm_Common (TDMSys::WriteLog underneath); SetWebAccount(sys.WebUserName(),
// sys.WebPassword()); SetStationID from Tdm_Common; the enable flags, the proxy
// and AutoUpdateSvrURL from TDMSys's config.ini [Online] accessors; the URL
// signals to TDMSys's writers of the URLs in config.ini;
// then Start(QString::number(sys.ShopID()), basic.GetHeartbeatIntervalSec(),
// basic.GetSvrHeartbeatMaxSec(), sys.HostUrl(), sys.ShopSvrWSUrl(),
// sys.ShopSvrWSUrl2(), sys.BackUpHostUrl(), sys.BackUpHostUrl2(), build number).
// For the calls and the log-in it also fills SetClientSerialNumber
// (sys.GetClientSerialNumber()), SetVersionNumber (the program's four-part
// version), SetCallTimeoutSec ([Online] WaitRemoteCallResultMaxSec),
// SetCanSelfStopWait ([Online] CanSelfStopWaitAsynCall) and SetWaitUi (the
// Tfm_RemoteCallWaitResult instance). The log-in cookies are kept across
// restarts in secrets.ini (KeepLoginCookiesIn), beside the web password and
// never in the database, so the server knows the workstation at its next
// log-in and no stranger's failures hold it.
class Tdm_RemoteSvr : public QObject, public IGenericRemoteCall
{
    Q_OBJECT

public:
    enum ServerKind { MainServer = 1, ReduServer = 2 };
    enum ServiceKind { ServiceBasic = 1, ServiceMember = 2, ServiceMemberCard = 3, ServiceMemberCardType = 4 };

    // What the server choice looks at, read together.
    struct ChoiceState
    {
        bool mainCanAccess = false;
        bool mainEnabled = true;
        bool reduCanAccess = false;
        bool reduEnabled = true;
        bool reduIsAdapter = false;
        bool speedSwitchOn = false;
        int speedFactor = 5;
        int mainHeartbeatCount = 0;
        int reduHeartbeatCount = 0;
        std::array<int, 3> mainRoundTrips{};
        std::array<int, 3> reduRoundTrips{};
    };

    // The local clock of the heartbeat time stamp (the computer's, not the
    // business clock); tests pin it.
    std::function<QDateTime()> LocalClock;

    explicit Tdm_RemoteSvr(QObject *parent = nullptr);
    // Wakes and joins every thread of the module within ShutdownWaitMSec
    // (the log-out gets that long, then is cut off) before anything is freed.
    ~Tdm_RemoteSvr() override;
    Tdm_RemoteSvr(const Tdm_RemoteSvr &) = delete;
    Tdm_RemoteSvr &operator=(const Tdm_RemoteSvr &) = delete;

    void Start(const QString &shopId, int heartbeatSec, int reachLimitSec, const QString &serviceBaseUrl,
               const QString &mainUrl1, const QString &mainUrl2, const QString &reduUrl1, const QString &reduUrl2,
               int buildNumber);

    // Settings the start-up fills (before Start).
    void SetStationID(int id) { m_stationId = id; }
    int StationID() const { return m_stationId; }
    void SetWebAccount(const QString &userName, const QString &password);
    QString WebUserName() const;
    void SetAutoUpdateSvrURL(bool on) { m_autoUpdateSvrUrl = on; }
    bool AutoUpdateSvrURL() const { return m_autoUpdateSvrUrl; }
    // Hosts whose addresses the servers may announce besides the
    // hosts of the URLs Start is given (a name also covers its sub-domains).
    void SetAllowedSvrHosts(const QStringList &hosts);
    // Addresses the program keeps only because a server announced them
    // (set before Start): their hosts do not count as configured.
    void SetAnnouncedUrls(const QStringList &urls);
    void SetSpeedSwitchOn(bool on) { m_speedSwitchOn = on; }
    void SetSpeedFactor(int factor) { m_speedFactor = factor; }
    void SetLogoutOnExit(bool on) { m_logoutOnExit = on; }
    void SetSoapNameSpace(const QString &nameSpace);
    QString SoapNameSpace() const;
    void SetConnectTimeoutMSec(int msec) { m_connectTimeoutMSec = msec; }
    void SetReceiveTimeoutMSec(int msec) { m_receiveTimeoutMSec = msec; }
    int ConnectTimeoutMSec() const { return m_connectTimeoutMSec; }
    int ReceiveTimeoutMSec() const { return m_receiveTimeoutMSec; }
    // Start sets these from seconds; tests shorten them afterwards.
    void SetHeartbeatIntervalMSec(int msec);
    int HeartbeatIntervalMSec() const { return m_heartbeatIntervalMSec; }
    void SetReachLimitMSec(int msec) { m_reachLimitMSec = msec; }
    int ReachLimitMSec() const { return m_reachLimitMSec; }
    // The stagger between the threads' first beats (100 ms; each thread
    // waits its share itself, Start never sleeps) and the bound of the
    // shutdown (1000 ms).
    void SetThreadStartPauseMSec(int msec) { m_threadStartPauseMSec = msec; }
    void SetShutdownWaitMSec(int msec) { m_shutdownWaitMSec = msec; }

    // Server state, read by the status screen and the call engines.
    QString ShopID() const;
    bool Started() const { return m_started; }
    bool Running() const { return m_running; }
    bool MainSvrCanAccess() const { return m_mainSvrCanAccess; }
    bool ReduSvrCanAccess() const { return m_reduSvrCanAccess; }
    bool MainSvrEnabled() const { return m_mainSvrEnabled; }
    bool ReduSvrEnabled() const { return m_reduSvrEnabled; }
    bool ReduSvrIsAdapter() const { return m_reduSvrIsAdapter; }
    int ServiceAdapterMode() const { return m_serviceAdapterMode; }
    bool ReduCanRemoteCall() const { return m_reduCanRemoteCall; }
    int LastMainHeartbeatMSec() const { return m_lastMainHeartbeatMSec; }
    int LastReduHeartbeatMSec() const { return m_lastReduHeartbeatMSec; }
    int MainHeartbeatCount() const { return m_mainHeartbeatCount; }
    int ReduHeartbeatCount() const { return m_reduHeartbeatCount; }
    // Rounds each heartbeat thread has finished, also those that had no
    // address to beat and so sent nothing (the counts above miss them).
    int MainHeartbeatRounds() const { return m_mainHeartbeatRounds; }
    int ReduHeartbeatRounds() const { return m_reduHeartbeatRounds; }
    std::array<int, 3> MainRoundTrips() const;
    std::array<int, 3> ReduRoundTrips() const;
    int LocalReduStatus() const { return m_localReduStatus; }
    void SetLocalReduStatus(int status) { m_localReduStatus = status; }
    int ClientBuildNumber() const { return m_clientBuildNumber; }
    int MainURLIndex() const { return m_mainUrlIndex; }
    int ReduURLIndex() const { return m_reduUrlIndex; }
    QString ServiceBaseURL() const;
    QString MainURL1() const;
    QString MainURL2() const;
    QString ReduURL1() const;
    QString ReduURL2() const;
    QString MainLoginCookie() const;
    QString ReduLoginCookie() const;
    void SetMainLoginCookie(const QString &cookie);
    void SetReduLoginCookie(const QString &cookie);
    // The log-in cookies are read from and written to these secrets (owner
    // only, never the database or a backup); a cookie this run already got
    // is written there now. The secrets must outlive this module.
    void KeepLoginCookiesIn(Secrets &secrets);
    static constexpr const char *MainLoginCookieName = "MainLoginCookie";
    static constexpr const char *ReduLoginCookieName = "ReduLoginCookie";
    std::shared_ptr<ServerCookieStore> CookieStore(int serverKind) const;

    void SetMainSvrEnabled(bool value);
    void SetReduSvrEnabled(bool value);
    void SetUseProxy(bool value);
    void SetProxy(const QString &address);
    void SetProxyUserName(const QString &name);
    void SetProxyPassword(const QString &password);
    bool UseProxy() const;
    QString ProxyAddress() const;
    QString ProxyUserName() const;
    QString ProxyPassword() const;
    void ApplyProxySettings();
    SoapProxy CurrentProxy() const;

    QString GetMainServiceURL() const;
    QString GetReduServiceURL() const;
    // The address of a service on a server; raises "服务端种类有误".
    QString ServiceURL(int serverKind, int serviceKind) const;
    void SwitchMainServiceURL();
    void SwitchReduServiceURL();

    // 1 main or 2 backup; raises TRemoteSvrException when neither may be used.
    int ChooseServer() const;
    static int ChooseServerFor(const ChoiceState &state);
    ChoiceState CurrentChoiceState() const;
    bool CanRemoteCall() const;

    // One of the eight shared clients (GUI thread), pointed at the server's
    // current URL; raises "服务端种类有误" for an unknown kind.
    SoapClient &Client(int serverKind, int serviceKind);
    // A new client for a thread of its own, with the module's settings.
    std::unique_ptr<SoapClient> NewClient(int serverKind, int serviceKind, std::stop_token stop = {}) const;
    // The before-request handler of every client of the module.
    void SetHttpTimeouts(SoapTimeouts &timeouts) const;

    void Log(const QString &text) const;
    void LogError(const QString &text) const;
    // Logs out of the servers (run at shutdown on a thread of its own).
    void Logout(std::stop_token stop = {});

    // The semi-offline mirror's local answers; attached by the start-up.
    void SetLocalReduCall(std::shared_ptr<ILocalReduCall> mirror);
    // The reader of the heartbeats' record sets and flags (the push module);
    // none reads nothing and asks for no card results.
    void SetHeartbeatReader(std::shared_ptr<IHeartbeatReader> reader);
    std::shared_ptr<ILocalReduCall> LocalReduCall() const;
    std::shared_ptr<IHeartbeatReader> HeartbeatReader() const;
    // How many listeners a signal of this module has (SIGNAL(...)): the
    // start-up checks that each event reaches its module.
    int ListenerCount(const char *signal) const { return receivers(signal); }
    // The rule every caller of a local answer follows: ask the mirror only
    // while semi-offline mode is on and a mirror is attached; its answer is
    // final; when it cannot answer (card not in the copy, or the copy lacks
    // what is needed) ask the server; any other failure of the mirror is
    // raised as a plain exception with its text and the server is not asked.
    template <class Local, class Server>
    auto AnswerLocallyOrRemote(Local &&local, Server &&server) -> decltype(server())
    {
        const std::shared_ptr<ILocalReduCall> mirror = LocalReduCall();
        if (m_localReduStatus != 1 || !mirror)
            return server();
        try {
            return local(*mirror);
        } catch (const TCardNoNotFoundException &) {
        } catch (const TCannotDisposeException &) {
        } catch (const Exception &e) {
            throw Exception(e.message());
        } catch (const std::exception &e) {
            throw Exception(QString::fromUtf8(e.what()));
        }
        return server();
    }

    // ---- the call engines ------------------------------------------------
    // A call at once on the calling thread, on the module's client of the
    // chosen server (a thread's own client off the GUI thread).
    QVariant CallSync(const QVariantList &args, const RemoteServerInvoker &invoker);
    // Time-out 0 or less: a direct call like CallSync. Above 0 the call runs on
    // a worker of its own and: with a callback, returns at once (empty) and
    // the callback gets the outcome on the GUI thread; without one, waits
    // behind the wait dialog (CanSelfStopWait on, on the GUI thread, a dialog
    // attached) or on the call's event for at most the time-out.
    QVariant CallWithTimeout(const QVariantList &args, const RemoteClientInvoker &invoker, int serviceKind,
                             int timeoutMSec, RemoteResultCallback callback = {});
    // A time-out of 0 s or less would turn every waited call into a direct
    // one and drop callbacks: it gives the setting's default of 20 s.
    void SetCallTimeoutSec(int sec);
    void SetCallTimeoutMSec(int msec) { m_callTimeoutMSec = msec; }
    int CallTimeoutMSec() const { return m_callTimeoutMSec; }
    void SetCanSelfStopWait(bool on) { m_canSelfStopWait = on; }
    bool CanSelfStopWait() const { return m_canSelfStopWait; }
    void SetWaitUi(std::shared_ptr<IRemoteWaitUi> ui);
    std::shared_ptr<IRemoteWaitUi> WaitUi() const;
    // Workers of queued calls not yet joined; waits until every one has
    // ended and been joined (false when msec passed first).
    int CallWorkerCount() const { return m_callWorkers.count(); }
    bool WaitForCallWorkers(int msec) { return m_callWorkers.waitIdle(msec); }
    // The client a call on this thread uses for a service of a server.
    SoapClientLease Lease(int serverKind, int serviceKind);
    // The message up to its first "-" (transport texts end in " - URL:...").
    static QString TransportCut(const QString &message);
    // The server's own text behind the first "--->"; a message without it is
    // shown whole, never as an empty message.
    static QString ServerCut(const QString &message);

    // ---- log-in -------------------------------------------------------------
    void SetClientSerialNumber(const QString &serial);
    void SetVersionNumber(const QString &version);
    // ClientBuildNumber, UKeySerialNumber, VersionNumber (when known).
    QString LoginContext() const;
    // MD5 over the password's GBK bytes followed by the token's, lower hex.
    static QString PasswordDigest(const QString &password, const QString &token);
    // Logs in on a server, with the given WSBasic client (its own address)
    // or the module's. Raises TRemoteSvrException when the server refuses.
    void Login(int serverKind, SoapClient *client = nullptr);
    bool IsLogined(int serverKind, SoapClient *client = nullptr);
    // Switches of the main URLs one log-in follows before it gives up.
    static constexpr int kMaxLoginUrlSwitches = 3;

    // ---- the generic call and the upload ---------------------------------
    using ReplyCallback = std::function<void(bool succeeded, const QString &errorText, const QString &reply)>;
    // The generic call with the call time-out (local answers first while
    // semi-offline); the reply document, or raises.
    QDomDocument CommonRemoteCall(const QString &verb, const QString &args) override;
    // With a callback: returns a null document at once and the callback gets
    // the reply text later on the GUI thread; a local answer is returned
    // instead and the callback is not called.
    QDomDocument CommonRemoteCall(const QString &verb, const QString &args, ReplyCallback callback);
    // A direct call on the calling thread, never answered locally.
    QDomDocument CommonRemoteCallSync(const QString &verb, const QString &args, bool raiseOnFailure = true);
    // The invoker of CommonRemoteCall: arguments (shop id, verb, argument text).
    static QVariant InvokeCommonRemoteCall(SoapClient &client, const QVariantList &args);
    // One record to the server (upload id < 0: TableRecordsUpload, else
    // TableRecordsUpload2, whose id comes back in uploadId). False with the
    // error text when it was not taken; raises "#Service cannot access#"
    // when no server may take uploads. Called by the upload worker only.
    bool TableRecordsUpload(const QString &tableTag, int action, const QDomDocument &record, int &uploadId,
                            QString &errorText);
    // The XML text of a record document as every upload sends it: through
    // the record-set writer, whose attribute order is fixed.
    static QString RecordDocumentText(const QDomDocument &record);
    // The server's key-map check figures from the basic information; raises
    // "Data not exists" until the basic-information thread stored them.
    void GetSvrKeyCorrCheckData(int &count, int &checkWord) const;
    void SetSvrKeyCorrCheckData(int count, int checkWord);
    void ReportLocalKeyCorrCheckData(int count, int checkWord);
    QDomDocument GetClientSvrDataCorrSet();
    // The main URLs the basic information names (already checked): kept when
    // they differ from the ones in use and handed to the GUI thread like
    // the refreshes' changes; a first URL equal to the service base URL
    // leaves MainURL1 as it is. Implemented in RemoteSvrPush.cpp.
    void AdoptBasicInfoUrls(const QString &url1, const QString &url2);

    // The heartbeat texts as they are sent now.
    QString MainHeartbeatArgs() const;
    QString ReduHeartbeatArgs() const;

    // Round-trip sample of the n-th successful beat (n counted from 1).
    static void RecordRoundTrip(std::array<int, 3> &samples, int beatNumber, int roundTripMSec);
    // An announced base URL made usable. With `addScheme` (the shop URLs) it
    // is trimmed and "http://" is put in front only when it names no scheme;
    // the backup URLs are taken as they come. An empty text stays empty;
    // anything but an http(s) address with a host gives nothing.
    static std::optional<QString> NormaliseAnnouncedUrl(const QString &url, bool addScheme);
    // An announced URL normalised and checked before it is taken: one
    // answer must not move every later call (card passwords included) to
    // another host, so an address of any scheme is taken only on a host the
    // configuration names or allows (AnnouncedHosts). Nothing when refused.
    std::optional<QString> CheckAnnouncedUrl(const QString &url, bool addScheme) const;
    // Base URL and path joined with exactly one "/".
    static QString JoinUrl(const QString &base, const QString &path);

    // ---- typed operations of the member services ---------------------------
    // One method per operation the program calls on WSMember, WSMemberCard,
    // WSMemberCardType and the fingerprint templates of WSBasic. They run on
    // the calling thread (S), behind the call time-out (W) or as a direct
    // call without one (D); some ask the semi-offline mirror first, and the
    // booking ones read the result document themselves. Implemented in
    // Tdm_RemoteSvrTyped.cpp.
    // The shop id given at start as an integer; raises EConvertError.
    int GetShopIDInt() const;

    // WSMember
    QString GetMemberXMLString(int shopid, int id);
    QString GetJoinMemberListXMLString(int shopid);
    QString GetMemberMobilePhoneListByBirthday2(int shopid, const QString &birthday, const QString &cnbirthday);
    QString GetMemberMaxCode(int shopid, int codelength);
    QString InsertMemberR(const QString &memberxml);
    bool UpdateMember(const QString &memberxml);
    bool DeleteMember(int shopid, int id);
    bool CheckMemberSameCode(int shopid, int id, const QString &code);
    bool CheckMemberSameName(int shopid, int id, const QString &name);
    QString CheckDeleteMember(int shopid, int id);
    QString GetMemberLogByMember(int shopid, int memberid, int limitfirstrow, int limitmaxrowcount);
    int GetMemberLogTotalRecordsByMember(int shopid, int memberid);
    QString InsertMemberLog(const QString &xmlmemberloginfo);
    QString UpdateMemberLog(const QString &xmlmemberloginfo);
    QString DeleteMemberLog(int shopid, int id);
    QString GetMemberImageLogByMember(int shopid, int memberid, int limitfirstrow, int limitmaxrowcount);
    int GetMemberImageLogTotalRecordsByMember(int shopid, int memberid);
    QString InsertMemberImageLog(const QString &xmlmemberimageloginfo);
    QString UpdateMemberImageLog(const QString &xmlmemberimageloginfo);
    QString DeleteMemberImageLog(int shopid, int id);
    QString GetMemberRemind(int memberid, int shopid, const QString &rdate);
    int GetMemberRemindCount(int shopid, const QString &rdate);
    QString UpdateMemberRemind(int shopid, const QString &strxml);
    QString DeleteMemberRemind(int shopid, int mrid);
    int GetMemberTotalRecordsByLookUp(int shopid, const QString &lookup);
    int GetMemberTotalRecordsByLookUpNoWait(int shopid, const QString &lookup);
    QString GetMemberByLookUp(int shopid, const QString &lookup, int limitfirstrow, int limitmaxrowcount);
    // A settlement's credit booking carries its run's key and its bill's
    // GUID, as a card payment does (below).
    // `findOnly` (with a key) asks only after the key's booking: a key that
    // holds none is closed, and the answer is a refusal.
    int MemberCredit_GenerateConsumeDetail(int nMemberID, double fMoney, const QString &sBillCode, bool bDoTest,
                                           double &fundMoney, const QString &bookingKey = QString(),
                                           const QString &billGuid = QString(), bool findOnly = false);
    void MemberCredit_ConsumeCancel(int nDetailID, const QString &bookingKey = QString());
    // Under the repayment run's key (empty: none); `findOnly` asks only
    // after the key's booking, and a key that holds none is closed.
    int MemberCredit_AccountBackMoney(int nMemberID, double fMoney, const QString &sBillCode,
                                      const QString &bookingKey = QString(), bool findOnly = false);
    QString MemberCredit_GetInfo(int nMemberID);
    QString MemberCredit_AccountDetails(int nMemberID);
    QString MemberCredit_ShopTimeRangeOptTotal(const QString &sArgs);

    // WSMemberCard
    QString GetMemberCardXMLString(int shopid, int id);
    bool CheckMemberSameCardNO(int shopid, int id, const QString &cardno);
    QString CheckMemberCardSafeKey(int shopid, const QString &cardno, const QString &safekey);
    QString InsertMemberCardR(const QString &membercardinfoxml, double accountmoney, double fundmoney);
    bool UpdateMemberCard(const QString &membercardinfoxml);
    bool UpdatePWMemberCard(int shopid, int id, const QString &password);
    bool UpdateSKMemberCard(int shopid, int id, const QString &safekey);
    bool LossMemberCard(int shopid, int id, const QString &opman);
    bool ActiveMemberCard(int shopid, int id, const QString &opman);
    bool ChangeMemberCard(int shopid, int id, const QString &opman, const QString &newcardno,
                          const QString &newcardpsw);
    bool BackMemberCard(int shopid, int id, const QString &opman);
    QString GetMemberCardByCardNO(int shopid, const QString &cardno);
    // A real consumption goes under its caller's key (bookingKey, empty:
    // none) with the bill's GUID: sent again under it, the server answers
    // its first booking, and its cancel names it.
    QString Member_AccountConsumeRaw(int shopid, int id, double accountmoney, int nTime, const QString &sBillCode,
                                     const QString &opman, const QString &sSignGUID, bool bDoTest,
                                     const QString &bookingKey = QString());
    // Own shop: the account detail id; the part taken from the fund money
    // goes to subFund. A settlement's booking carries its run's key
    // (bookingKey): the server answers a request sent again under it with
    // the first booking, and its cancel names it. Without one the request
    // is what it always was. An answer of the mirror keeps no key: its
    // replay books the payment without one. With the key goes the GUID of
    // the bill it pays (billGuid): the server books no bill for a second
    // run while the bookings of another stand.
    int Member_AccountConsume(int id, double accountmoney, int nTime, const QString &sBillCode, bool bDoTest,
                              double &subFund, const QString &bookingKey = QString(),
                              const QString &billGuid = QString());
    QString Member_AccountConsumeCancelRaw(int shopid, int id, int nADID, const QString &sBillCode,
                                           const QString &opman, const QString &sSignGUID,
                                           const QString &bookingKey = QString());
    void Member_AccountConsumeCancel(int nADID, const QString &bookingKey = QString());
    bool CheckMemberCardPW(int shopid, int id, const QString &password);
    // A deposit and a withdrawal carry the key their run made (bookingKey):
    // sent again under it they are answered with the first booking. With
    // `findOnly` nothing is booked: the server answers the booking the key
    // holds, or closes the key for good (ADID 0), so that a request under
    // it that comes late books nothing.
    QString Member_AccountSufficient(int shopid, int id, double fMoney, double fFundMoney, const QString &sBillCode,
                                     const QString &sOptPers, const QString &sSignGUID,
                                     const QString &bookingKey = QString(), bool findOnly = false);
    QString Member_AccountWithdrawal(int shopid, int id, double fMoney, const QString &sBillCode,
                                     const QString &sOptPers, const QString &sSignGUID,
                                     const QString &bookingKey = QString(), bool findOnly = false);
    int GetMemberCardTotalRecordsByLookUp(int shopid, const QString &lookup);
    QString GetMemberCardByLookUp(int shopid, const QString &lookup, int limitfirstrow, int limitmaxrowcount);
    // Points booked or cancelled, with the settling run's key as above.
    int CardCent_GenerateAddCentDetail(int nCardID, double fAmount, const QString &sBillCode,
                                       const QString &bookingKey = QString(), const QString &billGuid = QString());
    int CardCent_GenerateDescCentDetail(int nCardID, double fAmount, const QString &sBillCode,
                                        const QString &bookingKey = QString(), const QString &billGuid = QString());
    void CardCent_AddCentCancel(int nDetailID, const QString &bookingKey = QString());
    void CardCent_DescCentCancel(int nDetailID, const QString &bookingKey = QString());

    // WSMemberCardType
    QString GetMemberCardTypeXMLString(int shopid, int id);
    QString GetMemberCardTypeListXMLString(int shopid);
    QString GetMemberCardTypeMaxCode(int shopid, int codelength);
    QString InsertMemberCardTypeR(const QString &membercardtypexml);
    bool UpdateMemberCardType(const QString &membercardtypexml);
    bool DeleteMemberCardType(int shopid, int id);
    bool StopMemberCardType(int shopid, int id);
    bool CheckMemberCardTypeSameCode(int shopid, int id, const QString &code);
    bool CheckMemberCardTypeSameName(int shopid, int id, const QString &code);

    // Fingerprint templates on WSBasic (enrolment type 3 is a member).
    int EnrollSave(int nEnrollID, int nType, int nIdentityID, const QString &sEnrollData,
                   const QString &sEnrollImage);
    QString EnrollLoad(int nEnrollID);
    QString GetEnrollCheckWordSet(int nType);
    QString UpdateEnrollIdentity(int enrollType, int nEnrollID, int nIdentity);
    QString FreeIdentityEnroll(int nType, int nIdentityID);
    QString FreeSpecifyEnroll(int enrollType, int nEnrollID);

    // The card types of a shop (0: this shop) as parameter strings with
    // intID, vhrCode, vhrName and intSaleType, stopped ones left out, then
    // the two kinds of other shops' cards; empty when the server has none.
    QStringList GetCardTypeParamList(int shopId);

    // ---- small services over the generic call --------------------------
    // A new global item code; raises "请求服务器失败: " and the failure.
    void GetNewItemGlobalCode(QString &code);
    // Asks the server to keep a named value of the shop; returns at once and
    // a refusal is lost.
    void UpdateServiceCorrData(const QString &name, const QString &value);
    // A WeChat message (kind 1: to the bill's member, id its member id; kind
    // 2: id 0). Without wait it returns at once and a refusal comes back
    // through UserMessageArrived.
    void PostWeixinMessage(int sendKind, int id, const QString &content, bool wait);
    void PostWeixinMessageDone(bool succeeded, const QString &errorText, const QString &reply);

signals:
    // Direct signals: each runs on the thread named, so a listener that
    // raises fails that step as a slot did before.
    void LogWritten(const QString &text);            // any thread
    void ShopSvrUrlChanged();                        // GUI thread
    void ReduSvrUrlChanged();                        // GUI thread
    void RemoteParamChanged();                       // GUI thread
    void DataUpdateTimeStampArrived(const QDateTime &stamp); // main heartbeat thread
    // A message for the user that arrived with a call's outcome (kind 2: a
    // warning); the start-up shows it later on the GUI thread.
    void UserMessageArrived(int kind, const QString &text);

private:
    QVariant RunWithRelogin(int serverKind, const std::function<QVariant()> &attempt);
    void RunQueuedCall(const std::shared_ptr<TAsynBlockCallRecord> &record, std::stop_token stop);
    void DeliverQueuedCall(const std::shared_ptr<TAsynBlockCallRecord> &record);
    QString LoginOn(SoapClient &client, int serverKind);
    // The main URLs the server or directory on `client` names for the shop.
    std::pair<QString, QString> AskShopUrls(SoapClient &client);
    bool SameAsMainUrls(const std::pair<QString, QString> &urls) const;
    void AdoptMainUrls(const std::pair<QString, QString> &urls, const QString &source);
    void AdoptReduUrlsAfterLogin(SoapClient &client);
    void StoreLoginCookie(int serverKind, const QString &cookie);
    static QDomDocument LoadReply(const QString &reply, bool raiseOnFailure);
    // Waits `startDelayMSec` on its own thread, then beats until stopped.
    void HeartbeatLoop(std::stop_token stop, int serverKind, int startDelayMSec);
    void MainBeat(SoapClient &client, std::stop_token stop);
    void ReduBeat(SoapClient &client, std::stop_token stop);
    QString InvokeHeartbeat(SoapClient &client, int serverKind, const QString &args, int &roundTrip);
    void ReadMainReply(const QString &reply);
    void RefreshShopUrls(SoapClient &client, std::stop_token stop);
    void FetchReduUrls(SoapClient &client, std::stop_token stop);
    // Sleeps on the calling thread until the time passed or a stop request.
    void Sleep(std::stop_token stop, int msec);
    void SleepHeartbeatInterval(std::stop_token stop);
    void SetupClient(SoapClient &client, int serverKind) const;
    void Timer_ShopSvrUrlChangedTimer();
    void Timer_ReduSvrUrlChangedTimer();
    void FireRemoteParamChanged();
    template <class T>
    void ChangeProxyField(T SoapProxy::*field, const T &value);
    static bool ParseBool(const QString &text);

    // URL texts, round-trip samples, proxy, cookies and the namespace: one lock.
    mutable QMutex m_lock;
    QString m_shopId;
    QString m_serviceBaseUrl;
    QString m_mainUrl1, m_mainUrl2, m_reduUrl1, m_reduUrl2;
    QStringList m_configuredHosts; // of the URLs Start was given
    QStringList m_allowedHosts;
    QStringList m_announcedUrls; // normalised, lower-case
    std::array<int, 3> m_mainRoundTrips{};
    std::array<int, 3> m_reduRoundTrips{};
    SoapProxy m_proxy;
    QString m_webUserName, m_webPassword;
    QString m_mainLoginCookie, m_reduLoginCookie;
    Secrets *m_cookieSecrets = nullptr;
    std::mutex m_cookieSecretsLock;
    QString m_nameSpace = SoapClient::defaultNameSpace();
    std::shared_ptr<ILocalReduCall> m_localReduCall;
    std::shared_ptr<IHeartbeatReader> m_heartbeatReader;

    std::atomic<int> m_stationId{0};
    std::atomic<int> m_mainUrlIndex{0};
    std::atomic<int> m_reduUrlIndex{0};
    std::atomic<int> m_heartbeatIntervalMSec{0};
    std::atomic<int> m_reachLimitMSec{300000};
    std::atomic<bool> m_mainSvrEnabled{true};
    std::atomic<bool> m_reduSvrEnabled{true};
    std::atomic<bool> m_mainSvrCanAccess{false};
    std::atomic<bool> m_reduSvrCanAccess{false};
    std::atomic<int> m_lastMainHeartbeatMSec{0};
    std::atomic<int> m_lastReduHeartbeatMSec{0};
    std::atomic<int> m_mainHeartbeatCount{0};
    std::atomic<int> m_reduHeartbeatCount{0};
    std::atomic<int> m_mainHeartbeatRounds{0};
    std::atomic<int> m_reduHeartbeatRounds{0};
    std::atomic<bool> m_speedSwitchOn{false};
    std::atomic<int> m_speedFactor{5};
    std::atomic<bool> m_reduSvrIsAdapter{false};
    std::atomic<int> m_serviceAdapterMode{1};
    std::atomic<bool> m_reduCanRemoteCall{false};
    std::atomic<int> m_localReduStatus{0};
    std::atomic<bool> m_autoUpdateSvrUrl{true};
    std::atomic<int> m_connectTimeoutMSec{15000};
    std::atomic<int> m_receiveTimeoutMSec{30000};
    std::atomic<int> m_clientBuildNumber{0};
    std::atomic<bool> m_logoutOnExit{true};
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_started{false};
    std::atomic<int> m_proxyGeneration{0};
    std::atomic<bool> m_shopUrlRefreshUsed{false};
    std::atomic<bool> m_reduUrlsFetched{false};
    std::atomic<int> m_callTimeoutMSec{5000};
    std::atomic<bool> m_canSelfStopWait{true};
    std::atomic<int> m_nextCallId{0};
    std::atomic<bool> m_loginRequeryUsed{false};
    std::shared_ptr<IRemoteWaitUi> m_waitUi;
    QString m_clientSerialNumber, m_versionNumber;
    bool m_hasSvrKeyCorrCheckData = false;
    int m_svrKeyCorrCount = 0, m_svrKeyCorrCheckWord = 0;
    std::unique_ptr<SoapClient> m_uploadClient;
    int m_threadStartPauseMSec = 100;
    int m_shutdownWaitMSec = 1000;

    std::shared_ptr<ServerCookieStore> m_mainCookies;
    std::shared_ptr<ServerCookieStore> m_reduCookies;
    std::array<std::array<std::unique_ptr<SoapClient>, 4>, 2> m_clients;

    QTimer Timer_ShopSvrUrlChanged;
    QTimer Timer_ReduSvrUrlChanged;

    std::mutex m_sleepMutex;
    std::condition_variable_any m_sleepWake;
    std::jthread m_mainHeartbeat;
    std::jthread m_reduHeartbeat;
    CallWorkerSet m_callWorkers;
};

} // namespace quellix
