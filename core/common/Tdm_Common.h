#pragma once

#include "core/sys/DbConnection.h"
#include "ICommonRemoteCall.h"
#include "IMemberMobileSources.h"
#include "IProtectPasswordStore.h"
#include "core/sys/ICommonServices.h"
#include "core/sys/IRunContext.h"
#include "core/sys/ISystemServices.h"
#include "core/data/MemTable.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include "core/tools/Hook.h"

namespace quellix {

// The common services module: lower modules reach the business clock, the
// log, the database lock and system values of higher ones through its relays,
// which pass to the system services it is built with (TDMSys). It also keeps its own things: the run
// parameters, the user-defined extra pay modes, the second connection and the
// list of connections closed and opened together, the queue of messages shown
// later on the main thread, the business-date rule and the collection of
// member mobile numbers for mass SMS.
class Tdm_Common : public QObject, public ICommonServices, public IRunContext, public IProtectPasswordStore
{
public:
    // Reads [SMS] OnlineProtectPwd and [Online] StartUploadQueue of config.ini.
    // Without system services (a tool, a test) the relays stand alone: no
    // log, the computer's clock, no system values, no lock. `system` must
    // outlive this module.
    explicit Tdm_Common(ISystemServices *system = nullptr, QObject *parent = nullptr);
    ~Tdm_Common() override;
    Tdm_Common(const Tdm_Common &) = delete;
    Tdm_Common &operator=(const Tdm_Common &) = delete;

    // --- Callback start-up wires (empty until then) ---------------------------
    // Shows one queued message and waits for the user (the message service).
    Hook<void(const QString &text)> OnShowAsyncMessage{"Tdm_Common::OnShowAsyncMessage"};

    // --- State ---------------------------------------------------------------
    QString DBFolder;                  // the program's home without a trailing separator
    QString DBFile;                    // full path of the database file (start-up sets it)
    QTime DaySwitchTime = QTime(0, 0); // the cashier copies setting 237 here
    int BillDateCalcMode = 1;          // the cashier copies setting 261 here
    bool StartUploadQueue = true;
    QString ClientAccessBaseUrl = QStringLiteral("http://127.0.0.1:18080/Halvorine");
    static constexpr int GainTypeByRate = 19;
    static constexpr int GainTypeByValue = 20;

    // --- Connections -----------------------------------------------------------
    // The main connection; also registers the module's own second connection.
    void SetConnection(DbConnection *connection);
    DbConnection *Connection() const { return m_connection; }
    // The second connection ac_Common over DBFile (opened on first use, on
    // the thread that created this module); the data access object runs its
    // transactions on it.
    DbConnection &CommonConnection();
    // Reconnects ac_Common when it was connected (after DBFile changed).
    void ReconnectCommonConnection();
    // Null is ignored; a connection already listed is not listed twice.
    void RegisterConnection(DbConnection *connection);
    void UnregisterConnection(DbConnection *connection);
    QList<DbConnection *> ConnectionList() const { return m_connections; }
    void CloseAllConnections();
    void OpenAllConnections();
    // PRAGMA quick_check on the main connection: true when it answers "ok".
    bool CheckDataBase();
    // The same check over a connection of the calling thread's own to the
    // file of `settings`, so it can run off the window's thread; `failure`
    // gets the database's text when the check could not run.
    static bool CheckDataBaseFile(const DbSettings &settings, QString *failure = nullptr);
    // The settings of the main connection (empty when there is none).
    DbSettings MainSettings() const;

    // --- Relays ----------------------------------------------------------------
    void Log(const QString &text, int level) override;
    void LogText(const QString &text) { Log(text, 1); }
    QDateTime GetNow() override;
    QDate GetBusinessDate(const QDateTime &moment) const;
    QDate GetBusinessToday() { return GetBusinessDate(GetNow()); }
    QString GetSysInfo(const QString &name);
    // Raises EConvertError when the operator id is not an integer.
    int GetCurrentOptPersID();
    int GetCurrentStationID();
    void AcquireDBLock(const QString &tag);
    void ReleaseDBLock(const QString &tag);
    QString GetSerialNumber();
    static bool IgnoreNotInStatiBills() { return false; }

    // --- Run parameters (settings rows 10000-19999) ------------------------------
    // Raises "参数名过长" for a name over 30 characters.
    QString GetRunParam(const QString &name, const QString &defaultValue) override;
    // Raises "参数名过长", "参数值过长" (256 characters or more) before writing,
    // and "运行参数无法保存" with the reason when the row cannot be stored
    // after one retry (the range is full, the database refuses).
    void SetRunParam(const QString &name, const QString &defaultValue, const QString &value);
    void SetRunParam(const QString &name, const QString &value) override { SetRunParam(name, QString(), value); }
    int NextNotifyHandleID();
    // Forgets the rows read so far; the next read goes to the database.
    void ReloadRunParams();

    // --- Extra pay modes (codes 21-30) -------------------------------------------
    void LoadExtraPayModes();
    // Nothing for null. Slots absent from the set keep their stored rows.
    void SaveExtraPayModes(const MemTable *set);
    // The Data/PayModeExtra document the basic-information request sends.
    QString ExtraPayModesToXml(int kind = 0);
    // The table itself, for the main thread (DAO, payment frames).
    const MemTable &PayModeExtra() const { return m_payModeExtra; }
    // '' when the code has no extra mode.
    QString ExtraPayModeName(int payMode) const override;
    static void DefinePayModeExtraFields(MemTable &table);

    // --- Messages for later ----------------------------------------------------
    // May be called from any thread; the messages are shown on this module's
    // thread, oldest first, one box at a time.
    void PostAsyncMessage(int kind, const QString &text);
    QStringList AsyncMessages() const;

    // --- Member mobile numbers for mass SMS ------------------------------------
    // The collection asks the mirror and the dialogs through `sources` and
    // the server through `remote`: both live in folders above this one and
    // are made after it, so the SMS window hands them in with each request.
    // Whether the semi-offline copy of the member data was checked in this run.
    bool LocalCopyEnsured = false;

    static void GetMobileSourceText(int index, int &code, QString &text);
    // Nothing when the user cancelled the shop choice.
    std::optional<QStringList> CollectMemberMobiles(int code, IMemberMobileSources &sources, ICommonRemoteCall &remote);
    QStringList DownloadMemberMobiles(const QString &params, ICommonRemoteCall &remote);
    const MemTable &ChainShopSet() const { return m_chainShopSet; }

    // --- Secrets ---------------------------------------------------------------
    // Read through the module only, so no caller keeps a copy it could leak.
    // The database password is kept for callers (SQLite files carry none).
    QString GetDBPassword() const;
    QString GetOnlineProtectPwd() const override;
    void SetOnlineProtectPwd(const QString &password) override;

private:
    QString m_onlineProtectPwd;

    DbConnection &runParamConnection();
    QString commonConnectionName() const;
    void loadRunParamsLocked();
    void storeRunParam(const QString &key, const QString &value);
    void showAsyncMessages();

    ISystemServices *m_system = nullptr;
    DbConnection *m_connection = nullptr;
    Qt::HANDLE m_connectionThread = nullptr;
    std::unique_ptr<DbConnection> m_common;
    QList<DbConnection *> m_connections;

    mutable std::recursive_mutex m_runParamMutex;
    bool m_runParamsLoaded = false;
    QHash<QString, std::pair<int, QVariant>> m_runParams;   // key -> (intID, vhrValue)
    int m_runParamMaxId = 0;

    mutable std::recursive_mutex m_payModeMutex;
    MemTable m_payModeExtra;
    MemTable m_memberMobileCodeSet;
    MemTable m_chainShopSet;

    mutable std::mutex m_asyncMutex;
    QStringList m_asyncMessages;
    QTimer m_timerShowAsynMsg;
    bool m_showingAsync = false;
};

} // namespace quellix
