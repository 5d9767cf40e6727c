#pragma once

#include "BusinessDayRule.h"
#include "CurrentUser.h"
#include "DbConnection.h"
#include "DbLock.h"
#include "DbSettings.h"
#include "ICommonServices.h"
#include "IShopDetailsSource.h"
#include "IShopUser.h"
#include "IStartupProgress.h"
#include "ISystemNeighbours.h"
#include "ISystemPrompts.h"
#include "ISystemServices.h"
#include "IniFile.h"
#include "MachineSettings.h"
#include "core/tools/MoneyText.h"
#include "core/tools/Tvx_DateTimeTools.h"
#include "Secrets.h"
#include "TDM_Model_BasicData_SystemProfile.h"
#include "TRunDateTime.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace quellix {

// What the clock, the messages and the end of the program hang on; start-up
// fills it with the real sources, tests pin the clock and catch messages.
struct TDMSysOptions
{
    TRunDateTime::TickSource tick;              // monotonic milliseconds; steady clock when empty
    std::function<QDateTime()> localNow;        // the computer's clock; QDateTime::currentDateTime when empty
    IStartupProgress *progress = nullptr;       // shows the upgrade of the database; nothing when null
};

// The system data module: the main database connection and everything every
// other module asks the system for — machine settings (config.ini), secrets,
// the shop's settings rows, the business clock, the log, the database lock,
// user rights and code rules. Start-up creates one and publishes it; tests
// build their own over a temporary home.
class TDMSys : public QObject, public ISystemServices, public IShopUser
{
    Q_OBJECT

public:
    // Connects to Data/QuellixDB.db of the program's home (running the
    // upgrade script on the first connection of the process) and reads the
    // machine settings. Raises DbError when the database cannot be opened.
    explicit TDMSys(TDMSysOptions options = {}, QObject *parent = nullptr);
    ~TDMSys() override;
    TDMSys(const TDMSys &) = delete;
    TDMSys &operator=(const TDMSys &) = delete;

    // Reads the clock settings, starts the business clock and the timer that
    // saves the last time seen; called when every module exists.
    void Start();

    // --- What the higher modules hand in at start-up ---------------------------
    // The messages, questions and the end of the program.
    ISystemPrompts *Prompts = nullptr;
    // The server time and the fingerprint driver.
    ISystemNeighbours *Neighbours = nullptr;
    // The common services module, once it exists: run parameters and extra
    // pay-mode names come from it. It is forgotten when `lifetime` (the
    // module's own object) is destroyed, so nobody clears it by hand.
    void AttachCommonServices(ICommonServices &services, QObject &lifetime);
    // A run parameter of the common module by name; the default while no
    // common module is attached.
    QString GetRunParameter(const QString &name, const QString &defaultValue);

    // --- State the other modules read -------------------------------------
    CurrentUser &User() { return m_user; }
    const CurrentUser &User() const { return m_user; }
    int ShopID() const override { return m_shopId; }
    const QString &ShopName() const { return m_shopName; }
    const QString &WebUserName() const { return m_webUserName; }
    const QString &WebPassword() const { return m_webPassword; }
    // The shop this station books for and its server log-in; start-up reads
    // them from the database and secrets.ini, tests and re-registration set them.
    void SetShopID(int id) { m_shopId = id; }
    void SetWebCredentials(const QString &userName, const QString &password)
    {
        m_webUserName = userName;
        m_webPassword = password;
    }
    int ConnectCount() const { return m_connectCount; }
    const QString &HostUrl() const { return m_hostUrl; }
    const QString &ShopSvrWSUrl() const { return m_shopSvrWSUrl; }
    const QString &ShopSvrWSUrl2() const { return m_shopSvrWSUrl2; }
    const QString &BackUpHostUrl() const { return m_backUpHostUrl; }
    const QString &BackUpHostUrl2() const { return m_backUpHostUrl2; }
    const QString &CommandUrl() const { return m_commandUrl; }
    int VersionBuild() const { return m_versionBuild; }
    QString GetClientSerialNumber() const override { return m_clientSerialNumber; }
    // The serial number of this installation, as GetClientSerialNumber gives it.
    static QString InstallationSerialNumber();
    bool UpgradeScriptDone() const { return m_upgradeScriptDone; }
    // The last "now" handed out on the GUI thread.
    const QDateTime &LastNow() const { return m_lastNow; }

    // --- Connection -------------------------------------------------------
    DbConnection &ADOConnSQL() { return *m_db; }
    // What a worker needs to open its own connection to the same database.
    DbSettings ConnectionSettings() const;
    // Closes the main connection, sets a 3 s wait and connects again; false
    // (without raising) when that fails. The upgrade script does not run again.
    bool Reconnect();
    void CloseConnections();
    void OpenConnections();
    // Runs UpgradeDataBase.bas of the program's home once per process.
    void RunUpgradeScript();
    TDM_Model_BasicData_SystemProfile &SystemProfile() { return *m_profile; }

    QString GetDBPasswordOfHelper() const;
    QString GetDataPathOfHelper() const;
    QString GetDBFileNameOfHelper() const;
    QString GetBackupPathOfHelper() const;

    // --- Shop record ------------------------------------------------------
    void LoadShopIdentity();
    QString GetShopName();
    QString GetShopAddress();
    QString GetShopLinkTel();
    void RefreshShopInfo();
    // Copies the server's details of a registered shop into its own record.
    void UpdateShopFromServer(IShopDetailsSource &server);
    QString GetSysInfoValue(const QString &name) override;

    // --- config.ini -------------------------------------------------------
    QString GetConfigFileName() const;
    static QString ReadIniValue(const QString &fileName, const QString &section, const QString &key, const QString &defaultValue);
    static void WriteIniValue(const QString &fileName, const QString &section, const QString &key, const QString &value);
    QString GetShopSvrWSUrl() { return m_machine.GetShopSvrWSUrl(); }
    QString GetShopSvrWSUrl2() { return m_machine.GetShopSvrWSUrl2(); }
    void SetShopSvrWSUrl(const QString &url)
    {
        m_machine.SetShopSvrWSUrl(url);
        m_shopSvrWSUrl = url;
    }
    void SetShopSvrWSUrl2(const QString &url)
    {
        m_machine.SetShopSvrWSUrl2(url);
        m_shopSvrWSUrl2 = url;
    }
    QString GetBackUpHostUrl() { return m_machine.GetBackUpHostUrl(); }
    QString GetBackUpHostUrl2() { return m_machine.GetBackUpHostUrl2(); }
    void SetBackUpHostUrl(const QString &url)
    {
        m_machine.SetBackUpHostUrl(url);
        m_backUpHostUrl = url;
    }
    void SetBackUpHostUrl2(const QString &url)
    {
        m_machine.SetBackUpHostUrl2(url);
        m_backUpHostUrl2 = url;
    }
    int GetWaitRemoteCallResultMaxSec() { return m_machine.GetWaitRemoteCallResultMaxSec(); }
    void SetWaitRemoteCallResultMaxSec(int seconds) { m_machine.SetWaitRemoteCallResultMaxSec(seconds); }
    bool GetCanSelfStopWaitAsynCall() { return m_machine.GetCanSelfStopWaitAsynCall(); }
    void SetCanSelfStopWaitAsynCall(bool on) { m_machine.SetCanSelfStopWaitAsynCall(on); }
    QString GetClientExtra() { return m_machine.GetClientExtra(); }
    void SetClientExtra(const QString &text) { m_machine.SetClientExtra(text); }
    QString GetHPRIOProxy() { return m_machine.GetHPRIOProxy(); }
    void SetHPRIOProxy(const QString &text) { m_machine.SetHPRIOProxy(text); }
    QString GetHPRIOUserName() { return m_machine.GetHPRIOUserName(); }
    void SetHPRIOUserName(const QString &text) { m_machine.SetHPRIOUserName(text); }
    // The proxy password is kept in secrets.ini.
    QString GetHPRIOPassword() { return m_machine.GetHPRIOPassword(); }
    void SetHPRIOPassword(const QString &text) { m_machine.SetHPRIOPassword(text); }
    bool GetAllowUseProxy() { return m_machine.GetAllowUseProxy(); }
    void SetAllowUseProxy(bool on) { m_machine.SetAllowUseProxy(on); }
    bool GetAllowAccessMainSvr() { return m_machine.GetAllowAccessMainSvr(); }
    void SetAllowAccessMainSvr(bool on) { m_machine.SetAllowAccessMainSvr(on); }
    bool GetAllowAccessReduSvr() { return m_machine.GetAllowAccessReduSvr(); }
    void SetAllowAccessReduSvr(bool on) { m_machine.SetAllowAccessReduSvr(on); }
    bool GetAutoUpdateSvrURL() { return m_machine.GetAutoUpdateSvrURL(); }
    QStringList GetAllowedSvrHosts() { return m_machine.GetAllowedSvrHosts(); }
    QStringList GetAnnouncedSvrUrls() { return m_machine.GetAnnouncedSvrUrls(); }
    void AddAnnouncedSvrUrls(const QStringList &urls) { m_machine.AddAnnouncedSvrUrls(urls); }
    bool GetHalfOfflineEnabled() { return m_machine.GetHalfOfflineEnabled(); }
    QString GetLocalImagePath() { return m_machine.GetLocalImagePath(); }
    QDateTime GetLastSysteTime() { return m_machine.GetLastSysteTime(); }
    void SetLastSysteTime(const QDateTime &moment) { m_machine.SetLastSysteTime(moment); }
    int GetLessLastSysteTime() { return m_machine.GetLessLastSysteTime(); }
    void SetLessLastSysteTime(int value) { m_machine.SetLessLastSysteTime(value); }
    bool GetAutoShowOPNavigation() { return m_machine.GetAutoShowOPNavigation(); }
    void SetAutoShowOPNavigation(bool on) { m_machine.SetAutoShowOPNavigation(on); }
    QString GetSystemEx() { return m_machine.GetSystemEx(); }
    bool GetLogoVisible() { return m_machine.GetLogoVisible(); }
    bool GetHelpVisible() { return m_machine.GetHelpVisible(); }
    bool GetOnLineVisible() { return m_machine.GetOnLineVisible(); }
    bool GetServerInfoVisible() { return m_machine.GetServerInfoVisible(); }
    bool GetMemberWeightLossVisible() { return m_machine.GetMemberWeightLossVisible(); }
    QString GetSystemTitle() { return m_machine.GetSystemTitle(); }
    QString GetSystemEdition() { return m_machine.GetSystemEdition(); }
    QString GetTechnicCompany() { return m_machine.GetTechnicCompany(); }
    int GetCardDeviceType() { return m_machine.GetCardDeviceType(); }
    void SetCardDeviceType(int value) { m_machine.SetCardDeviceType(value); }
    int GetComPortIndex() { return m_machine.GetComPortIndex(); }
    void SetComPortIndex(int value) { m_machine.SetComPortIndex(value); }
    int GetComBaudRate() { return m_machine.GetComBaudRate(); }
    void SetComBaudRate(int value) { m_machine.SetComBaudRate(value); }
    int GetComDataBits() { return m_machine.GetComDataBits(); }
    void SetComDataBits(int value) { m_machine.SetComDataBits(value); }
    int GetComStopBits() { return m_machine.GetComStopBits(); }
    void SetComStopBits(int value) { m_machine.SetComStopBits(value); }
    int GetCardType() { return m_machine.GetCardType(); }
    void SetCardType(int value) { m_machine.SetCardType(value); }
    bool GetEnterAfterMag() { return m_machine.GetEnterAfterMag(); }
    void SetEnterAfterMag(bool on) { m_machine.SetEnterAfterMag(on); }
    bool GetCardPwdProtect() { return m_machine.GetCardPwdProtect(); }
    void SetCardPwdProtect(bool on) { m_machine.SetCardPwdProtect(on); }
    bool GetCardCanMultiMake() { return m_machine.GetCardCanMultiMake(); }
    void SetCardCanMultiMake(bool on) { m_machine.SetCardCanMultiMake(on); }
    // The card keys are kept in secrets.ini.
    QString GetICCardWritePwd() { return m_machine.GetICCardWritePwd(); }
    void SetICCardWritePwd(const QString &text) { m_machine.SetICCardWritePwd(text); }
    QString GetICCardOldPwd() { return m_machine.GetICCardOldPwd(); }
    void SetICCardOldPwd(const QString &text) { m_machine.SetICCardOldPwd(text); }
    // A key as the operator types it (hexadecimal pairs) is stored scrambled
    // under the card-key scrambler key, the form the card-device start-up
    // unscrambles; an empty text clears the key.
    void StoreTypedICCardWritePwd(const QString &typed);
    void StoreTypedICCardOldPwd(const QString &typed);
    // The plain key text the start-up hands the card device ('' when none is set).
    QString DecodeICCardWritePwd();
    QString DecodeICCardOldPwd();
    bool GetEnrollEnabled() { return m_machine.GetEnrollEnabled(); }
    void SetEnrollEnabled(bool on) { m_machine.SetEnrollEnabled(on); }
    bool CanUseEnroll();
    QString GetAutoBackUpPath() { return m_machine.GetAutoBackUpPath(); }
    void SetAutoBackUpPath(const QString &path) { m_machine.SetAutoBackUpPath(path); }
    int GetAutoBackUpCount() { return m_machine.GetAutoBackUpCount(); }
    void SetAutoBackUpCount(int count) { m_machine.SetAutoBackUpCount(count); }
    int GetAutoBackUp() { return m_machine.GetAutoBackUp(); }
    void SetAutoBackUp(int value) { m_machine.SetAutoBackUp(value); }
    int GetCustomerDisplayDevice() { return m_machine.GetCustomerDisplayDevice(); }
    void SetCustomerDisplayDevice(int value) { m_machine.SetCustomerDisplayDevice(value); }
    int GetCustomerDisplayCom() { return m_machine.GetCustomerDisplayCom(); }
    void SetCustomerDisplayCom(int value) { m_machine.SetCustomerDisplayCom(value); }
    int GetCustomerDisplayBaud() { return m_machine.GetCustomerDisplayBaud(); }
    void SetCustomerDisplayBaud(int value) { m_machine.SetCustomerDisplayBaud(value); }
    Secrets &GetSecrets() { return m_secrets; }
    // The machine settings themselves.
    MachineSettings &Machine() { return m_machine; }
    bool GetIsLog() { return m_machine.GetIsLog(); }

    // --- Settings rows of the System area ---------------------------------
    bool GetHasDefaultSetting();
    void SetHasDefaultSetting(bool on);
    bool GetDistMember();
    void SetDistMember(bool on);
    bool GetBeforeCostGainInCost();
    void SetBeforeCostGainInCost(bool on);
    bool GetUseItemOperateOrgRate();
    void SetUseItemOperateOrgRate(bool on);
    bool GetAutoCheckUpdate() { return true; }
    void SetAutoCheckUpdate(bool) {}
    QString GetBossMobilePhone();
    void SetBossMobilePhone(const QString &phone);
    double GetRemindMinBalance() { return -1; }
    void SetRemindMinBalance(double value);
    int GetRemindMinTime();
    void SetRemindMinTime(int value);
    int GetRemindNoSaleMinDay();
    void SetRemindNoSaleMinDay(int value);
    bool ReadIsToDBCOfReadCard();
    void SetIsToDBCOfReadCard(bool on);
    int ReadMemberSaveMoneyPrintMode();
    void SetMemberSaveMoneyPrintMode(int value);
    int GetDefCardEmpGainType();
    void SetDefCardEmpGainType(int value);
    bool GetCanNewAttendance();
    void SetCanNewAttendance(bool on);
    int GetBeforeMinuteCount();
    void SetBeforeMinuteCount(int value);
    int GetAfterMinuteCount();
    void SetAfterMinuteCount(int value);
    bool ReadDistCostMember();
    void SetDistCostMember(bool on);
    bool ReadDistProfile921();
    int ReadCardWithdrawalPrintMode();
    void SetCardWithdrawalPrintMode(int value);
    bool GetDistCardType();
    void SetDistCardType(bool on);
    bool GetUseServiceTime();
    void SetUseServiceTime(bool on);
    bool GetIsOnlyBackOutTodayBill();
    void SetIsOnlyBackOutTodayBill(bool on);
    int GetExtraRecordDefaultCate();
    void SetExtraRecordDefaultCate(int value);
    QString GetSMSTogetherSign();
    // Stores the trimmed text; the SMS client takes it through SMSSignChanged.
    void SetSMSTogetherSign(const QString &sign);
    bool GetSaleBillFindBillByRotateCardsEnabled();
    void SetSaleBillFindBillByRotateCardsEnabled(bool on);
    int GetWagePeriodStartDay();
    bool SetWagePeriodStartDay(int day);

    // Cached copies (filled on every connect, or at start for 920, 921, 926).
    struct CachedSettings
    {
        bool UseServiceTime = false;
        bool IsToDBCOfReadCard = false;
        int MemberSaveMoneyPrintMode = 0;
        int CardWithdrawalPrintMode = 0;
        int DefCardEmpGainType = 1;
        bool CanNewAttendance = true;
        int BeforeMinuteCount = 15;
        int AfterMinuteCount = 30;
        int ExtraRecordDefaultCate = 0;
        bool DistCardType = false;
        bool DistCostMember = false;
        bool DistProfile921 = false;
        bool IsOnlyBackOutTodayBill = false;
    };
    const CachedSettings &SettingFields() const { return m_cached; }

    // --- Business clock ---------------------------------------------------
    QDateTime GetStartDateTime();
    QDateTime GetNow();
    QDateTime GetNowForCommon() override { return GetNow(); }
    QDate GetBusinessDate();
    // The begin time of the business day and the bill-date mode, handed in
    // by the cashier's settings.
    void SetBusinessDayRule(const BusinessDayRule &rule);
    BusinessDayRule GetBusinessDayRule() const;
    TRunDateTime *Clock() { return m_clock.get(); }
    // A server time arrived (any thread).
    void OnServerTime(const QDateTime &serverTime);
    // Writes the business time as the last time seen when it is later.
    void SaveLastSysteTime();
    // After log-in: refuses a clock turned back behind the last time seen
    // ("系统时间不能小于最后使用时间", then the program ends after 1 s) when
    // the machine is set to; otherwise saves the time and answers true.
    bool CheckClockNotTurnedBack();
    void TerminateAfter(int milliseconds);

    // --- Log ----------------------------------------------------------------
    // Level 2 always writes; other levels only while [Log] IsLog is on.
    void WriteLog(const QString &text, int level = 1) override;
    QString GetLogFileName();
    // The handler of exceptions that escape an event handler.
    void AppException(const QString &className, const QString &message);
    // The same for the exception itself: a fault of the program is shown in
    // the system's words and its detail always goes to the log.
    void AppException(const std::exception &e);

    // --- Database lock -----------------------------------------------------
    void AcquireDBLock(const QString &tag) override { m_dbLock->Acquire(tag); }
    void ReleaseDBLock(const QString &tag) override { m_dbLock->Release(tag); }
    DbLock &DBLock() { return *m_dbLock; }

    // --- Rights and users ----------------------------------------------------
    TPurviewLevel CheckPurview(const QString &functionId, const QString &userId);
    TPurviewLevel GetPurview(int functionId);
    int Purview(int functionId) override { return int(GetPurview(functionId)); }
    bool UserShowCost() override { return GetUserShowCost(); }
    // Raises "没有操作权限" when the current user is refused.
    void NeedPurview(int functionId);
    bool IsSystemAdmin() const { return m_user.ID() == QLatin1String("11"); }
    // Functions every user may run without a right row.
    static bool IsFreeFunction(int functionId);
    // True when the user exists, has a password and the text is it (an
    // empty stored password confirms nothing). A plain
    // password left from an older database is replaced by its hash here.
    // Raises when the database cannot be read.
    bool CheckUserPassword(const QString &userId, const QString &password);
    QString GetSingleUserNoPassword();
    void SetUserLoggedOff();
    bool GetUserShowCost();
    // What vhrPassword stores for a password: '' for none, else an Argon2id hash.
    static QString MakePasswordHash(const QString &password);
    static bool IsPasswordHash(const QString &stored);
    // True when a stored hash (or plain text left from an older database)
    // matches the typed text. A hash typed as it is stored never matches.
    static bool PasswordMatches(const QString &stored, const QString &typed);

    // --- Money, text and name helpers (the tool library's, with our look-ups)
    static QString MoneyToChineseUpper(double amount) { return MoneyText::MoneyToChineseUpper(amount); }
    static void SplitAmountInteger(double amount, double limit, bool carryUp, double &whole, double &rest)
    {
        MoneyText::SplitAmountInteger(amount, limit, carryUp, whole, rest);
    }
    static int CompareMoney(double a, double b) { return MoneyText::CompareMoney(a, b); }
    static QByteArray HexToBytes(const QString &text) { return MoneyText::HexToBytes(text); }
    static int GetTextCharKind(const QString &text) { return MoneyText::GetTextCharKind(text); }
    static int GetLeapMonthOfYear(int year) { return Tvx_DateTimeTools::GetLeapMonthOfYear(year); }
    // Names of the user-defined pay modes (21-30), held by the common module.
    QString GetExtraPayModeName(int payMode) const
    {
        const ICommonServices *common = commonServices();
        return common ? common->ExtraPayModeName(payMode) : QString();
    }
    QString GetPayModeName(int payMode) const
    {
        return MoneyText::GetPayModeName(payMode, [this](int code) { return GetExtraPayModeName(code); });
    }
    static QString GetCentChangeKindName(int kind) { return MoneyText::GetCentChangeKindName(kind); }
    static int GetCentChangeSign(int kind) { return MoneyText::GetCentChangeSign(kind); }
    static void FillCentChangeKinds(QStringList &list) { MoneyText::FillCentChangeKinds(list); }
    static void FillCentChangeKindIDs(QStringList &list) { MoneyText::FillCentChangeKindIDs(list); }

    // --- Code rules ---------------------------------------------------------
    // The next code of a kind; "-1" when its rule is missing or incomplete.
    // Raises ECodeOverflow when the next serial does not fit the rule's width.
    QString MakeNewCode(const QString &maxCodeSql, const QString &kind);
    static QList<int> ParseSegmentWidths(const QString &text, int levelCount);
    int GetCodeLength(const QString &kind);
    QString NextSerialText(const QString &maxCodeSql, int width);
    static QString ZeroPadLeft(const QString &text, int width);
    static QString NextNumberText(const QString &lastNumber, int width);


signals:
    // After every connect of the main connection (reconnects and the
    // reopening after a backup included): the first upgrader re-arms here.
    void AfterConnect();
    // The SMS signature was changed (the trimmed text).
    void SMSSignChanged(const QString &sign);

private:
    const ICommonServices *commonServices() const { return m_commonLifetime ? m_common : nullptr; }
    ICommonServices *commonServices() { return m_commonLifetime ? m_common : nullptr; }
    void connectMain();
    void afterConnect();
    // Through the prompts when there are some: nothing shown, the event loop quits.
    void showMessage(const QString &text);
    void terminate();
    void onConnectionLost(const QString &error);
    void refreshConnectSettings();
    void readCreationValues();
    void logMalformed(const QString &where, const QString &text, const QString &used);

    QString profileRow(int id);
    void writeProfileRow(int id, const QString &key, const QString &value);
    int profileIntOr(int id, int defaultValue, const QString &key);

    TDMSysOptions m_options;
    ICommonServices *m_common = nullptr;
    QPointer<QObject> m_commonLifetime;
    QString m_connectionString;   // the database file of the main connection
    Secrets m_secrets;
    MachineSettings m_machine;
    CurrentUser m_user;
    int m_shopId = 0;
    QString m_shopName;
    QString m_webUserName, m_webPassword;
    int m_connectCount = 0;
    QString m_hostUrl, m_shopSvrWSUrl, m_shopSvrWSUrl2, m_backUpHostUrl, m_backUpHostUrl2, m_commandUrl;
    int m_versionBuild = 0;
    QString m_clientSerialNumber;
    QDateTime m_lastNow;             // the last "now" handed out on the GUI thread
    bool m_upgradeScriptDone = false;
    std::unique_ptr<DbLock> m_dbLock;
    DbConnection *m_db = nullptr;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> m_profile;
    std::unique_ptr<TRunDateTime> m_clock;
    mutable std::mutex m_ruleMutex;
    BusinessDayRule m_dayRule;
    CachedSettings m_cached;
    std::atomic<bool> m_useServiceTime{false};  // read by the thread that reports server times
    QTimer m_timerSaveLastSysteTime;
    QTimer m_timerTerminate;
};

} // namespace quellix
