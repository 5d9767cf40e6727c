/*
 * Runs the system module over one SQLite connection: it upgrades and reads the database at start,
 * keeps settings in step with their rows, supplies the business clock, writes the log, checks
 * rights and passwords, and makes record codes. The constructor connects and upgrades first, then
 * reads the machine's values; Start() later builds the clock and starts the periodic save of the
 * last time seen. A connect, first or repeated, ends in afterConnect, which reloads the shop
 * identity and the cached settings before it signals. Getters read the row and refresh m_cached
 * where such a field exists, and setters write the row before the field. Nearly all steps report
 * through WriteLog, which stamps lines with GetNow, so the time source must exist before anything
 * can log.
 */
#include "TDMSys.h"

#include "DbError.h"
#include "StartChecks.h"
#include "ECodeOverflow.h"
#include "core/tools/EConvertError.h"
#include "core/tools/FailureLog.h"
#include "core/tools/GbkCodec.h"
#include "ProfileSetting.h"
#include "core/tools/PasswordHash.h"
#include "core/tools/ProgramHome.h"
#include "TDBHelper.h"
#include "core/tools/TDateTime.h"
#include "core/tools/TLog.h"
#include "core/data/Tvx_DataBaseUpgradeTools.h"
#include "core/tools/Tvx_StrTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <mutex>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace quellix {

namespace {

// Group name passed along when the settings rows here are written through m_profile. The wage row
// 103 does not use it: its insert names the group 'Employee'.
const QString kSystemGroup = QStringLiteral("System");

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

TDMSys::TDMSys(TDMSysOptions options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_machine(TDBHelper::GetConfigFileName(), m_secrets, [this](const QString &line) { WriteLog(line, 2); })
{
    // GetNow, GetStartDateTime and OnServerTime call localNow without testing it, and WriteLog
    // needs GetNow. An empty function is therefore replaced before the connection is made and can
    // log.
    if (!m_options.localNow)
        m_options.localNow = [] { return QDateTime::currentDateTime(); };
    m_dbLock = std::make_unique<DbLock>([this](const QString &line) { WriteLog(line, 1); });
    GetEnrollEnabled();
    m_connectCount = 0;

    // Only the interval is set here, 30 s; Start() sets the timer going once the clock exists. The
    // lambda catches Exception because an exception must not leave a slot and run into Qt's event
    // loop.
    m_timerSaveLastSysteTime.setInterval(30000);
    connect(&m_timerSaveLastSysteTime, &QTimer::timeout, this, [this] {
        try {
            SaveLastSysteTime();
        } catch (const Exception &e) {
            WriteLog(e.message(), 1);
        }
    });
    // Single shot: TerminateAfter arms it and it ends the program once.
    m_timerTerminate.setSingleShot(true);
    connect(&m_timerTerminate, &QTimer::timeout, this, [this] {
        terminate();
    });

    // May throw: when an upgrade block fails, the exception leaves the constructor and no system
    // module comes into being.
    connectMain();
    // The upgrade runs on the first connection only; what showed it is gone
    // once start-up is over.
    m_options.progress = nullptr;
    readCreationValues();
}

TDMSys::~TDMSys()
{
    // The handler captures this, so it is taken off before the connection closes. The connection
    // object belongs to DbConnection's list for the thread, found by the database file, so the
    // destructor has to run on the thread that connected.
    if (m_db) {
        m_db->setConnectionLostHandler({});
        m_db->close();
        DbConnection::dropForCurrentThread(m_connectionString);
    }
}

void TDMSys::AttachCommonServices(ICommonServices &services, QObject &lifetime)
{
    // Only addresses are kept; both objects still belong to the caller.
    m_common = &services;
    m_commonLifetime = &lifetime;
}

QString TDMSys::GetRunParameter(const QString &name, const QString &defaultValue)
{
    // Without common services the caller's default is the answer, so run parameters can be asked
    // for before the services are attached.
    ICommonServices *common = commonServices();
    return common ? common->GetRunParam(name, defaultValue) : defaultValue;
}

// Loads what is needed once per program run. Most getters are called with their result dropped, so
// they are here for what they do while reading, not for the value they return.
void TDMSys::readCreationValues()
{
    m_hostUrl = m_machine.ServiceHostUrl();
    m_shopSvrWSUrl = GetShopSvrWSUrl();
    m_shopSvrWSUrl2 = GetShopSvrWSUrl2();
    m_backUpHostUrl = GetBackUpHostUrl();
    m_backUpHostUrl2 = GetBackUpHostUrl2();
    m_commandUrl = (m_shopSvrWSUrl.isEmpty() ? m_hostUrl : m_shopSvrWSUrl) + QStringLiteral("/Command.ashx");

    GetSystemTitle();
    GetSystemEdition();
    GetTechnicCompany();
    GetClientExtra();
    GetAutoBackUpPath();
    GetAutoBackUpCount();
    GetAutoBackUp();
    GetWaitRemoteCallResultMaxSec();
    GetCanSelfStopWaitAsynCall();
    GetSystemEx();
    GetAutoShowOPNavigation();
    m_machine.ShowProxyKeys();
    GetHPRIOPassword();
    GetAllowAccessMainSvr();
    GetAllowAccessReduSvr();
    GetAllowUseProxy();
    GetHalfOfflineEnabled();
    GetCustomerDisplayDevice();
    GetCustomerDisplayCom();
    GetCustomerDisplayBaud();

    const QStringList version = QStringLiteral(QUELLIX_VERSION).split(QLatin1Char('.'));
    m_versionBuild = version.value(3).toInt();

    m_clientSerialNumber = InstallationSerialNumber();
}

QString TDMSys::InstallationSerialNumber()
{
    // A stable text per installation: the machine's id, else one made once.
    QString serial = QString::fromLatin1(QSysInfo::machineUniqueId());
    // Qt returns an empty id where the platform offers none. The fallback is kept in the user's
    // QSettings, so it is stable per user account rather than per machine.
    if (serial.isEmpty()) {
        QSettings registry(QStringLiteral("Ortik"), QStringLiteral("Quellix"));
        serial = registry.value(QStringLiteral("ClientSerialNumber")).toString();
        if (serial.isEmpty()) {
            serial = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // Stored as soon as it is made, so that the next call finds the same text instead of
            // making another.
            registry.setValue(QStringLiteral("ClientSerialNumber"), serial);
        }
    }
    return serial;
}

// Call it after construction. Until then m_clock is empty and GetNow answers with the local time.
// UseServiceTime was already cached on connecting, and GetStartDateTime relies on that to choose
// between server and local time as the clock's base. The save timer starts last, when the clock
// and the remembered times are in place.
void TDMSys::Start()
{
    m_machine.ForgetClockValues();
    GetLessLastSysteTime();
    GetLastSysteTime();
    m_clock = std::make_unique<TRunDateTime>(GetStartDateTime(), m_options.tick);
    m_cached.DistCostMember = ReadDistCostMember();
    m_cached.DistProfile921 = ReadDistProfile921();
    GetShopName();
    m_cached.IsOnlyBackOutTodayBill = GetIsOnlyBackOutTodayBill();
    GetLocalImagePath();   // shows the key in config.ini
    m_timerSaveLastSysteTime.start();
}

// ---------------------------------------------------------------------------
// Connection

DbSettings TDMSys::ConnectionSettings() const
{
    // The connection start-up opened first (TDBHelper::OpenMainConnection)
    // is taken over when still open.
    return TDBHelper::MainConnectionSettings();
}

// Makes the first connection; Reconnect and OpenConnections reopen the same object instead of
// coming here. m_db points at an object owned by DbConnection, and m_profile works on that object,
// so it must not be exchanged while the module lives.
void TDMSys::connectMain()
{
    ++m_connectCount;
    const DbSettings settings = ConnectionSettings();
    m_db = &DbConnection::forCurrentThread(settings);
    m_db->setConnectionLostHandler([this](DbConnection &, const QString &error) { onConnectionLost(error); });
    m_profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*m_db);
    m_connectionString = settings.databaseFile;
    // The upgrade comes before afterConnect, so the shop record and the settings are read from the
    // upgraded tables. The constructor set the counter to 0, so the first connection counts as 1.
    if (m_connectCount == 1) {
        RunUpgradeScript();
        StartChecks::CheckSecretsFile(*m_db, m_secrets.path(), [this](const QString &line) { WriteLog(line, 2); });
    }
    afterConnect();
}

void TDMSys::showMessage(const QString &text)
{
    if (Prompts)
        Prompts->ShowMessage(text);
}

void TDMSys::terminate()
{
    // Prompts decides how the program ends when it is set; otherwise the application's event loop
    // is told to quit.
    if (Prompts)
        Prompts->Terminate();
    else
        QCoreApplication::quit();
}

// Shared end of the first connection, Reconnect and OpenConnections. The signal comes last so that
// its receivers find the shop number and the cached settings already renewed.
void TDMSys::afterConnect()
{
    m_connectionString = m_db->settings().databaseFile;
    LoadShopIdentity();
    refreshConnectSettings();
    emit AfterConnect();
}

void TDMSys::refreshConnectSettings()
{
    // A setting that cannot be read keeps its default: one broken row must
    // not stop every connection.
    auto guarded = [this](const char *what, auto &&read) {
        try {
            read();
        } catch (const Exception &e) {
            WriteLog(QStringLiteral("读取设置%1失败：%2").arg(QLatin1String(what), e.message()), 2);
        }
    };
    // Each read has its own guard, so a failure in one does not keep the next ones from running.
    // After a reconnect a failed read leaves the value cached earlier in place.
    guarded("UseServiceTime", [&] { m_cached.UseServiceTime = GetUseServiceTime(); });
    guarded("IsToDBCOfReadCard", [&] { m_cached.IsToDBCOfReadCard = ReadIsToDBCOfReadCard(); });
    guarded("MemberSaveMoneyPrintMode", [&] { m_cached.MemberSaveMoneyPrintMode = ReadMemberSaveMoneyPrintMode(); });
    guarded("Card_WithdrawalPrintMode", [&] { m_cached.CardWithdrawalPrintMode = ReadCardWithdrawalPrintMode(); });
    // This getter and the next three put the value into m_cached themselves, so the result is not
    // assigned here.
    guarded("DefCardEmpGainType", [&] { GetDefCardEmpGainType(); });
    guarded("CanNewAttendance", [&] { GetCanNewAttendance(); });
    guarded("BeforeMinuteCount", [&] { GetBeforeMinuteCount(); });
    guarded("AfterMinuteCount", [&] { GetAfterMinuteCount(); });
    guarded("ExtraRecordDefaultCate", [&] { m_cached.ExtraRecordDefaultCate = GetExtraRecordDefaultCate(); });
    guarded("DistCardType", [&] { m_cached.DistCardType = GetDistCardType(); });
}

// Makes one attempt and answers whether the connection is open again. The counter goes up only on
// success, and the upgrade script is not run again.
bool TDMSys::Reconnect()
{
    // SQLite opens a local file at once, so the short wait of a reconnect
    // needs no setting of its own; the connection object stays the same so
    // every module holding it sees the new state.
    m_db->close();
    QString reason;
    if (!m_db->tryOpen(&reason)) {
        WriteLog(QStringLiteral("数据库重新连接失败：%1").arg(reason), 2);
        return false;
    }
    ++m_connectCount;
    // The connection is open from here on, so a failure while reloading is logged and the answer
    // stays true. Otherwise onConnectionLost would ask the user to quit over a connection that
    // works.
    try {
        afterConnect();
    } catch (const Exception &e) {
        WriteLog(e.message(), 2);
    }
    return true;
}

// Tries one silent reconnect before it bothers the user. If that fails and the user does not want
// to quit, the program goes on with the connection closed.
void TDMSys::onConnectionLost(const QString &error)
{
    WriteLog(QStringLiteral("数据库连接中断：%1").arg(error), 2);
    if (Reconnect())
        return;
    // Without Prompts nobody can be asked and the answer counts as no.
    const bool quit = Prompts && Prompts->AskQuestion(QStringLiteral("数据库连接已经断开,需要退出系统吗?"));
    if (quit) {
        m_db->close();
        terminate();
    }
}

void TDMSys::CloseConnections()
{
    m_db->close();
}

// Unlike Reconnect it catches nothing: a failure to open or to reload goes to the caller. The
// counter has gone up by then.
void TDMSys::OpenConnections()
{
    ++m_connectCount;
    m_db->open();
    afterConnect();
}

// Runs the script beside the program over the open connection. The done flag is set only when no
// block failed; a failure ends in an exception whose text is meant for the user.
void TDMSys::RunUpgradeScript()
{
    if (m_upgradeScriptDone)
        return;
    QFile script(TDBHelper::GetExePath() + QStringLiteral("UpgradeDataBase.bas"));
    // A script that is missing or cannot be opened is no error: the start goes on with the
    // database as it stands, and the done flag stays false.
    if (!script.open(QIODevice::ReadOnly))
        return;
    Tvx_DataBaseUpgradeTools tools;
    // Failing blocks go to the log instead of vanishing, and stop the start:
    // the modules must not work over a half-upgraded database. The blocks
    // that failed are not marked done, so the next start tries them again.
    QString firstFailure;
    tools.OnError = [this, &firstFailure](const QString &text) {
        WriteLog(QStringLiteral("数据库升级脚本错误：%1").arg(text), 2);
        // Every failing block is logged, but only the first text is kept for the user, since later
        // failures often just follow from it.
        if (firstFailure.isEmpty())
            firstFailure = text;
    };
    // The pointer is copied into the lambda. The constructor clears m_options.progress after
    // connecting, so it is only there for the upgrade on the first connection.
    if (IStartupProgress *progress = m_options.progress)
        tools.OnProgress = [progress](int done, int total) {
            progress->StartupStep(QStringLiteral("正在升级数据库，请稍候......"), done, total);
        };
    // A QSqlDatabase is a handle onto the same connection, so the script works on the connection
    // the module uses, not on a second one.
    QSqlDatabase db = m_db->database();
    try {
        tools.ExecuteWhenChanged(db, script.readAll(), 1);
    } catch (const Exception &e) {
        // A throw from the tools themselves counts like a failing block, so both ways lead to the
        // one exception below.
        WriteLog(QStringLiteral("数据库升级脚本错误：%1").arg(e.message()), 2);
        if (firstFailure.isEmpty())
            firstFailure = e.message();
    }
    if (!firstFailure.isEmpty())
        throw Exception(StartChecks::UpgradeFailureText(firstFailure));
    m_upgradeScriptDone = true;
}

QString TDMSys::GetDBPasswordOfHelper() const { return m_secrets.value(QLatin1String(Secrets::DatabasePassword)); }
QString TDMSys::GetDataPathOfHelper() const { return TDBHelper::GetDataPath(); }
QString TDMSys::GetDBFileNameOfHelper() const { return TDBHelper::GetDBFileName(); }
QString TDMSys::GetBackupPathOfHelper() const { return TDBHelper::GetBackupPath(); }

// ---------------------------------------------------------------------------
// Shop record

void TDMSys::LoadShopIdentity()
{
    // Zeroed first, so that a missing row or a failed read leaves 0 and not the number from an
    // earlier connection. UpdateShopFromServer takes 0 as "no shop" and does nothing.
    m_shopId = 0;
    try {
        m_shopId = m_db->scalar(QStringLiteral("select intShopID from UseCompany order by intID limit 1"), {}, 0).toInt();
    } catch (const DbError &e) {
        WriteLog(QStringLiteral("读取店铺信息失败：%1").arg(e.message()), 2);
    }
    // These come from the secrets and not from the database, so they are loaded even when the
    // query above failed.
    m_webUserName = m_secrets.value(QLatin1String(Secrets::WebUserName)).trimmed();
    m_webPassword = m_secrets.value(QLatin1String(Secrets::WebPassword)).trimmed();
}

QString TDMSys::GetShopName()
{
    // The row with the lowest intID is the shop record wherever UseCompany is read here. This
    // getter also renews m_shopName, which is how RefreshShopInfo works; without a row the name is
    // empty.
    m_shopName = m_db->scalar(QStringLiteral("select vhrName from UseCompany order by intID limit 1"), {}, QString()).toString();
    return m_shopName;
}

QString TDMSys::GetShopAddress()
{
    return m_db->scalar(QStringLiteral("select vhrAddress from UseCompany order by intID limit 1"), {}, QString()).toString();
}

QString TDMSys::GetShopLinkTel()
{
    return m_db->scalar(QStringLiteral("select vhrLinkTel from UseCompany order by intID limit 1"), {}, QString()).toString();
}

void TDMSys::RefreshShopInfo()
{
    GetShopName();
}

// Copies the server's details into the shop record. It does nothing without a shop number or when
// the server returns no details.
void TDMSys::UpdateShopFromServer(IShopDetailsSource &server)
{
    if (m_shopId <= 0)
        return;
    // Asked before the transaction opens, so the database is not kept in a transaction while the
    // server is answering.
    const auto details = server.GetShopDetails(m_shopId);
    if (!details)
        return;
    DbTransaction tx(*m_db);
    // Read inside the transaction, so the choice between insert and update and the write itself
    // belong together.
    const QVariant id = m_db->scalar(QStringLiteral("select intID from UseCompany order by intID limit 1"));
    if (id.isNull()) {
        m_db->exec(QStringLiteral("insert into UseCompany (vhrName, vhrLinkMan, vhrLinkTel, vhrAddress) values (?, ?, ?, ?)"),
                   {details->vhrShopName, details->vhrRelaMan, details->vhrRelaPhone, details->vhrRelaAddress});
    } else {
        m_db->exec(QStringLiteral("update UseCompany set vhrName=?, vhrLinkMan=?, vhrLinkTel=?, vhrAddress=? where intID=?"),
                   {details->vhrShopName, details->vhrRelaMan, details->vhrRelaPhone, details->vhrRelaAddress, id});
    }
    tx.commit();
    // Comes after the commit, so m_shopName takes over only what has really been stored.
    RefreshShopInfo();
}

// Names are compared with case. Shop values are read from the database on each call and user
// values from the current user; an unknown name gives a null text, not an error.
QString TDMSys::GetSysInfoValue(const QString &name)
{
    if (name == QLatin1String("ShopName"))
        return GetShopName();
    if (name == QLatin1String("ShopPhone"))
        return GetShopLinkTel();
    if (name == QLatin1String("ShopAddress"))
        return GetShopAddress();
    if (name == QLatin1String("CurrentOptPersID"))
        return m_user.ID();
    if (name == QLatin1String("CurrentOperatePersionName"))
        return m_user.Name();
    if (name == QLatin1String("CurrentStationID"))
        return QStringLiteral("0");
    return {};
}

// ---------------------------------------------------------------------------
// config.ini

QString TDMSys::GetConfigFileName() const
{
    return TDBHelper::GetConfigFileName();
}

QString TDMSys::ReadIniValue(const QString &fileName, const QString &section, const QString &key,
                             const QString &defaultValue)
{
    return IniFile(fileName).read(section, key, defaultValue);
}

void TDMSys::WriteIniValue(const QString &fileName, const QString &section, const QString &key,
                           const QString &value)
{
    IniFile(fileName).write(section, key, value);
}

void TDMSys::logMalformed(const QString &where, const QString &text, const QString &used)
{
    // Level 2, so a malformed setting is on record even when logging is switched off.
    WriteLog(MachineSettings::MalformedText(where, text, used), 2);
}

// Neighbours may be unset, so it is tested before it is called.
bool TDMSys::CanUseEnroll() { return GetEnrollEnabled() && Neighbours && Neighbours->EnrollDriverAttached(); }

// ---------------------------------------------------------------------------
// Settings rows of the System area

QString TDMSys::profileRow(int id)
{
    return m_profile->GetValue(id);
}

void TDMSys::writeProfileRow(int id, const QString &key, const QString &value)
{
    m_profile->SetValue(id, kSystemGroup, key, value);
}

// An empty value quietly gives the default; a text that is not a number gives the default too but
// is logged with its row. With "abc" in row 918, GetBeforeMinuteCount returns 15 and leaves a log
// line.
int TDMSys::profileIntOr(int id, int defaultValue, const QString &key)
{
    const QString v = profileRow(id);
    if (v.isEmpty())
        return defaultValue;
    int value = defaultValue;
    if (!TDM_Model_BasicData_SystemProfile::ParseInt(v, &value)) {
        logMalformed(QStringLiteral("BasicData_SystemProfile %1 %2").arg(id).arg(key), v, QString::number(defaultValue));
        return defaultValue;
    }
    return value;
}

// The row is found by its number alone when reading; group and key text are only handed over when
// writing. A getter and its setter must therefore keep the same number.
bool TDMSys::GetHasDefaultSetting() { return m_profile->GetBool(905, false); }
void TDMSys::SetHasDefaultSetting(bool on) { m_profile->SetBool(905, kSystemGroup, QStringLiteral("HasDefaultSetting"), on); }
bool TDMSys::GetDistMember() { return m_profile->GetBool(906, false); }
void TDMSys::SetDistMember(bool on) { m_profile->SetBool(906, kSystemGroup, QStringLiteral("DistMember"), on); }
bool TDMSys::GetBeforeCostGainInCost() { return m_profile->GetBool(907, false); }
void TDMSys::SetBeforeCostGainInCost(bool on) { m_profile->SetBool(907, kSystemGroup, QStringLiteral("BeforeCostGainInCost"), on); }
bool TDMSys::GetUseItemOperateOrgRate() { return m_profile->GetBool(908, false); }
void TDMSys::SetUseItemOperateOrgRate(bool on) { m_profile->SetBool(908, kSystemGroup, QStringLiteral("UseItemOperateOrgRate"), on); }
namespace {

QString scrambleCardKey(const Secrets &secrets, const QString &typed)
{
    // Empty stays empty, so clearing the field stores an empty value and the decoding side gives
    // empty back.
    if (typed.isEmpty())
        return {};
    return Tvx_StrTools::ScrambleToHex(typed, secrets.value(QLatin1String(Secrets::CardKeyScrambleKey)));
}

QString unscrambleCardKey(const Secrets &secrets, const QString &stored)
{
    if (stored.isEmpty())
        return {};
    // Reverses scrambleCardKey and needs the same secret: values stored under one key cannot be
    // read back after that secret changes.
    return Tvx_StrTools::UnscrambleFromHex(stored, secrets.value(QLatin1String(Secrets::CardKeyScrambleKey)));
}

} // namespace

// The plain Set and Get routines for these two values deal in the scrambled text. Typed text must
// come through here, and text for use through the Decode routines.
void TDMSys::StoreTypedICCardWritePwd(const QString &typed) { SetICCardWritePwd(scrambleCardKey(m_secrets, typed)); }
void TDMSys::StoreTypedICCardOldPwd(const QString &typed) { SetICCardOldPwd(scrambleCardKey(m_secrets, typed)); }
QString TDMSys::DecodeICCardWritePwd() { return unscrambleCardKey(m_secrets, GetICCardWritePwd()); }
QString TDMSys::DecodeICCardOldPwd() { return unscrambleCardKey(m_secrets, GetICCardOldPwd()); }

QString TDMSys::GetBossMobilePhone() { return m_profile->GetValue(910); }
void TDMSys::SetBossMobilePhone(const QString &phone) { m_profile->SetValue(910, kSystemGroup, QStringLiteral("BossMobilePhone"), phone); }
void TDMSys::SetRemindMinBalance(double value) { m_profile->SetFloat(911, kSystemGroup, QStringLiteral("RemindMinBalance"), value); }
// The default -1 lets a caller tell a setting never made from a stored 0; RemindNoSaleMinDay does
// the same.
int TDMSys::GetRemindMinTime() { return m_profile->GetInt(912, -1); }
void TDMSys::SetRemindMinTime(int value) { m_profile->SetInt(912, kSystemGroup, QStringLiteral("RemindMinTime"), value); }
int TDMSys::GetRemindNoSaleMinDay() { return m_profile->GetInt(913, -1); }
void TDMSys::SetRemindNoSaleMinDay(int value) { m_profile->SetInt(913, kSystemGroup, QStringLiteral("RemindNoSaleMinDay"), value); }

bool TDMSys::ReadIsToDBCOfReadCard()
{
    m_cached.IsToDBCOfReadCard = m_profile->GetBool(914, false);
    return m_cached.IsToDBCOfReadCard;
}
void TDMSys::SetIsToDBCOfReadCard(bool on)
{
    // The row is written before the cached field, so a write that raises leaves the field at the
    // old value. The setters below that have a cached field keep this order.
    m_profile->SetBool(914, kSystemGroup, QStringLiteral("IsToDBCOfReadCard"), on);
    m_cached.IsToDBCOfReadCard = on;
}
int TDMSys::ReadMemberSaveMoneyPrintMode()
{
    m_cached.MemberSaveMoneyPrintMode = m_profile->GetInt(915, 0);
    return m_cached.MemberSaveMoneyPrintMode;
}
void TDMSys::SetMemberSaveMoneyPrintMode(int value)
{
    m_profile->SetInt(915, kSystemGroup, QStringLiteral("MemberSaveMoneyPrintMode"), value);
    m_cached.MemberSaveMoneyPrintMode = value;
}

int TDMSys::GetDefCardEmpGainType()
{
    int value = profileIntOr(916, 1, QStringLiteral("DefCardEmpGainType"));
    // 0 counts as not set: an empty row, a malformed one and a stored 0 all give 1.
    if (value == 0)
        value = 1;
    m_cached.DefCardEmpGainType = value;
    return value;
}
void TDMSys::SetDefCardEmpGainType(int value)
{
    writeProfileRow(916, QStringLiteral("DefCardEmpGainType"), QString::number(value));
    // The row keeps the 0 as given, but the field gets 1, the same answer GetDefCardEmpGainType
    // would give for that row.
    m_cached.DefCardEmpGainType = value == 0 ? 1 : value;
}

// Defaults to true: an empty row gives true silently, while a text that cannot be read as a
// boolean gives true and a log line.
bool TDMSys::GetCanNewAttendance()
{
    const QString v = profileRow(917);
    bool value = true;
    if (!v.isEmpty()) {
        if (const auto parsed = ProfileSettings::ParseGeneralBool(v))
            value = *parsed;
        else
            logMalformed(QStringLiteral("BasicData_SystemProfile 917 CanNewAttendance"), v, QStringLiteral("True"));
    }
    m_cached.CanNewAttendance = value;
    return value;
}
void TDMSys::SetCanNewAttendance(bool on)
{
    // Stored as Delphi wrote booleans into text: -1 for true.
    writeProfileRow(917, QStringLiteral("CanNewAttendance"), on ? QStringLiteral("-1") : QStringLiteral("0"));
    m_cached.CanNewAttendance = on;
}

int TDMSys::GetBeforeMinuteCount()
{
    m_cached.BeforeMinuteCount = profileIntOr(918, 15, QStringLiteral("BeforeMinuteCount"));
    return m_cached.BeforeMinuteCount;
}
void TDMSys::SetBeforeMinuteCount(int value)
{
    writeProfileRow(918, QStringLiteral("BeforeMinuteCount"), QString::number(value));
    m_cached.BeforeMinuteCount = value;
}
int TDMSys::GetAfterMinuteCount()
{
    m_cached.AfterMinuteCount = profileIntOr(919, 30, QStringLiteral("AfterMinuteCount"));
    return m_cached.AfterMinuteCount;
}
void TDMSys::SetAfterMinuteCount(int value)
{
    writeProfileRow(919, QStringLiteral("AfterMinuteCount"), QString::number(value));
    m_cached.AfterMinuteCount = value;
}

bool TDMSys::ReadDistCostMember()
{
    m_cached.DistCostMember = m_profile->GetBool(920, false);
    return m_cached.DistCostMember;
}
void TDMSys::SetDistCostMember(bool on)
{
    m_profile->SetBool(920, kSystemGroup, QStringLiteral("DistCostMember"), on);
    m_cached.DistCostMember = on;
}
bool TDMSys::ReadDistProfile921()
{
    m_cached.DistProfile921 = m_profile->GetBool(921, false);
    return m_cached.DistProfile921;
}
int TDMSys::ReadCardWithdrawalPrintMode()
{
    m_cached.CardWithdrawalPrintMode = m_profile->GetInt(923, 0);
    return m_cached.CardWithdrawalPrintMode;
}
void TDMSys::SetCardWithdrawalPrintMode(int value)
{
    m_profile->SetInt(923, kSystemGroup, QStringLiteral("Card_WithdrawalPrintMode"), value);
    m_cached.CardWithdrawalPrintMode = value;
}
bool TDMSys::GetDistCardType()
{
    m_cached.DistCardType = m_profile->GetBool(924, false);
    return m_cached.DistCardType;
}
void TDMSys::SetDistCardType(bool on)
{
    m_profile->SetBool(924, kSystemGroup, QStringLiteral("DistCardType"), on);
    m_cached.DistCardType = on;
}
bool TDMSys::GetUseServiceTime()
{
    m_cached.UseServiceTime = m_profile->GetBool(925, false);
    // A second copy next to m_cached because OnServerTime reads it from a worker. It is loaded
    // atomically there, while m_cached is an ordinary struct; both must be changed together.
    m_useServiceTime = m_cached.UseServiceTime;
    return m_cached.UseServiceTime;
}
// Only the switch changes here, not the running clock. Once on, the next OnServerTime rebases the
// clock; switching it off leaves the clock on the base it has.
void TDMSys::SetUseServiceTime(bool on)
{
    m_profile->SetBool(925, kSystemGroup, QStringLiteral("UseServiceTime"), on);
    m_cached.UseServiceTime = on;
    m_useServiceTime = on;
}
bool TDMSys::GetIsOnlyBackOutTodayBill()
{
    m_cached.IsOnlyBackOutTodayBill = m_profile->GetBool(926, false);
    return m_cached.IsOnlyBackOutTodayBill;
}
void TDMSys::SetIsOnlyBackOutTodayBill(bool on)
{
    m_profile->SetBool(926, kSystemGroup, QStringLiteral("IsOnlyBackOutTodayBill"), on);
    m_cached.IsOnlyBackOutTodayBill = on;
}
int TDMSys::GetExtraRecordDefaultCate()
{
    m_cached.ExtraRecordDefaultCate = m_profile->GetInt(927, 0);
    return m_cached.ExtraRecordDefaultCate;
}
void TDMSys::SetExtraRecordDefaultCate(int value)
{
    m_profile->SetInt(927, kSystemGroup, QStringLiteral("ExtraRecordDefaultCate"), value);
    m_cached.ExtraRecordDefaultCate = value;
}
QString TDMSys::GetSMSTogetherSign() { return m_profile->GetValue(928); }
void TDMSys::SetSMSTogetherSign(const QString &sign)
{
    // Trimmed once, so that the stored sign and the one sent with the signal are the same. The
    // signal is sent even when the sign did not change.
    const QString trimmed = sign.trimmed();
    m_profile->SetValue(928, kSystemGroup, QStringLiteral("SMSTogetherSign"), trimmed);
    emit SMSSignChanged(trimmed);
}
bool TDMSys::GetSaleBillFindBillByRotateCardsEnabled() { return m_profile->GetBool(929, false); }
void TDMSys::SetSaleBillFindBillByRotateCardsEnabled(bool on)
{
    m_profile->SetBool(929, kSystemGroup, QStringLiteral("SaleBill_FindBillByRotateCardsEnabled"), on);
}

// Never lets an Exception out: a missing row, a text that is no number or a failed query gives day
// 1, and only the failed query is logged.
int TDMSys::GetWagePeriodStartDay()
{
    try {
        const QString v = m_db->scalar(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=103")).toString();
        int day = 1;
        if (!TDM_Model_BasicData_SystemProfile::ParseInt(v, &day))
            return 1;
        return day;
    } catch (const Exception &e) {
        WriteLog(QStringLiteral("读取工资结算开始日期失败：%1").arg(e.message()), 2);
        return 1;
    }
}

// Saves 0 as 1 and answers whether the save worked; the reason for a false is in the log.
bool TDMSys::SetWagePeriodStartDay(int day)
{
    try {
        const QString text = QString::number(day == 0 ? 1 : day);
        DbTransaction tx(*m_db);
        // The insert runs only when no row 103 exists. SQLite counts matched rows as changed even
        // if the value is the same, so saving the same day again does not lead to a second insert.
        if (m_db->exec(QStringLiteral("update BasicData_SystemProfile set vhrValue=? where intID=103"), {text}) == 0)
            m_db->exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue, bitReadOnly, bitIsSystem) "
                                      "values (103, 'Employee', ?, ?, 0, 0)"),
                       {QStringLiteral("每月中的?号作为工资结算的开始日期"), text});
        tx.commit();
        return true;
    } catch (const Exception &e) {
        WriteLog(QStringLiteral("保存工资结算开始日期失败：%1").arg(e.message()), 2);
        return false;
    }
}

// ---------------------------------------------------------------------------
// Business clock

QDateTime TDMSys::GetStartDateTime()
{
    // The server's time is used only when the switch is on and a valid answer comes; in all other
    // cases the local time is the base. Start() reads the switch from m_cached, filled on
    // connecting.
    if (m_cached.UseServiceTime && Neighbours) {
        if (const auto server = Neighbours->ServerTime(); server && server->isValid())
            return *server;
    }
    return m_options.localNow();
}

QDateTime TDMSys::GetNow()
{
    const QDateTime now = m_clock ? m_clock->GetNow() : m_options.localNow();
    // Workers ask for the time too; only the GUI thread keeps the field, so
    // nobody reads it half written.
    if (QThread::currentThread() == thread())
        m_lastNow = now;
    return now;
}

QDate TDMSys::GetBusinessDate()
{
    return GetBusinessDayRule().GetBusinessDate(GetNow());
}

void TDMSys::SetBusinessDayRule(const BusinessDayRule &rule)
{
    std::lock_guard lock(m_ruleMutex);
    m_dayRule = rule;
}

BusinessDayRule TDMSys::GetBusinessDayRule() const
{
    // Hands out a copy, so the lock is held only for the copying and a caller works with one whole
    // rule even if SetBusinessDayRule replaces it meanwhile.
    std::lock_guard lock(m_ruleMutex);
    return m_dayRule;
}

// Uses a time from the server in one of two ways: with the switch on it becomes the clock's new
// base, and with it off it is only compared with the local time to warn the user.
void TDMSys::OnServerTime(const QDateTime &serverTime)
{
    if (m_useServiceTime.load()) {
        if (m_clock)
            m_clock->SetBase(serverTime);
        return;
    }
    // A parameter that is missing or not a number leaves the check on; only a number equal to 0
    // turns it off.
    const QString check = GetRunParameter(QStringLiteral("AutoCheckLocalTimeDiff"), QStringLiteral("1"));
    int on = 1;
    if (!TDM_Model_BasicData_SystemProfile::ParseInt(check.trimmed(), &on))
        on = 1;
    if (on == 0)
        return;
    const qint64 diff = qAbs(m_options.localNow().msecsTo(serverTime));
    // 6 h x 3600 s x 1000 = 21600000 ms, in either direction. A gap of exactly six hours stays
    // silent, one of seven (25200000 ms) warns. Nothing remembers the warning, so each later
    // server time that is as far off brings it again.
    if (diff > 21600000) {
        // The server time arrives on a worker; the message belongs to the GUI thread.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The short timer lets the queued call return before the message opens. With this
                // as context, the timer's call is dropped if the object is gone by then.
                QTimer::singleShot(10, this, [this] {
                    showMessage(QStringLiteral("您系统时间与标准时间有6小时以上的差距，请检查和调整您的系统时间，否则可能导致统计上的问题"));
                });
            },
            Qt::QueuedConnection);
    }
}

// The stored time only moves forward. With 18:00 stored, a call at 17:00 writes nothing, so a
// clock that was set back stays detectable.
void TDMSys::SaveLastSysteTime()
{
    const QDateTime now = GetNow();
    const QDateTime last = m_machine.LastSysteTimeSeen();
    if (now > last)
        SetLastSysteTime(now);
}

// Refuses to go on when the clock is behind the last time seen, but only if the setting is 1. With
// 18:00 stored and 17:00 now, it shows the message, ends the program a second later and returns
// false. The caller must stop at false, as the program is still running then.
bool TDMSys::CheckClockNotTurnedBack()
{
    const int less = m_machine.LessLastSysteTimeSeen();
    const QDateTime last = m_machine.LastSysteTimeSeen();
    if (less == 1 && GetNow() < last) {
        showMessage(QStringLiteral("系统时间不能小于最后使用时间"));
        TerminateAfter(1000);
        return false;
    }
    // Comes after the comparison, which needs the earlier value. With the setting off a clock set
    // back passes, yet the later stored time is kept.
    SaveLastSysteTime();
    return true;
}

void TDMSys::TerminateAfter(int milliseconds)
{
    // Calling it again while the timer runs starts the wait anew.
    m_timerTerminate.start(milliseconds);
}

// ---------------------------------------------------------------------------
// Log


QString TDMSys::GetLogFileName()
{
    // An empty name stands for logging switched off; WriteLog passes it on for lines below level
    // 2.
    return GetIsLog() ? TDBHelper::GetExePath() + QStringLiteral("Log.txt") : QString();
}

// The stamp is the business clock's time, which can differ from the PC's when server time is in
// use. Lines of a level other than 2 depend on the log switch.
void TDMSys::WriteLog(const QString &text, int level)
{
    // GetIsLog keeps its own failure; the line itself is written by TLog,
    // which never raises.
    const QString line = FormatDateTime(QStringLiteral("YY-MM-DD hh:NN:SS "), GetNow()) + text;
    // Level 2 is what must be on record whatever the switch says (security
    // events among it): each such line is written, never counted as a repeat.
    if (level == 2)
        TLog::WriteLogEveryTime(TDBHelper::GetExePath() + QStringLiteral("Log.txt"), line);
    else
        TLog::WriteLog(GetLogFileName(), line);
}

void TDMSys::AppException(const QString &className, const QString &message)
{
    WriteLog(QStringLiteral("未处理异常：[%1] %2").arg(className, message), 1);
    showMessage(message);
}

// Splits failures in two. The program's own exceptions carry text meant for the user and go
// through the other overload; ProgramError and foreign exceptions are logged at level 2 with their
// detail, and the user sees UserText instead.
void TDMSys::AppException(const std::exception &e)
{
    int status = 0;
    // Gives the readable type name, of which the last part is kept: "quellix::DbError" becomes
    // "DbError". If demangling fails, the raw name is used.
    char *demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    const QString className =
        QString::fromLatin1(status == 0 && demangled ? demangled : typeid(e).name()).section(QStringLiteral("::"), -1);
    // The buffer comes from malloc, so free and not delete releases it. The name was copied into
    // className before, and free accepts null.
    std::free(demangled);
    const auto *own = dynamic_cast<const Exception *>(&e);
    const auto *fault = dynamic_cast<const ProgramError *>(&e);
    if (own && !fault) {
        AppException(className, own->message());
        return;
    }
    WriteLog(QStringLiteral("未处理异常：[%1] %2").arg(className, fault ? fault->detail() : QString::fromUtf8(e.what())), 2);
    showMessage(UserText(e));
}

// ---------------------------------------------------------------------------
// Rights and users

bool TDMSys::IsFreeFunction(int functionId)
{
    // Functions that need no entry in the rights table: CheckPurview answers plFull for them
    // before it reads the database.
    switch (functionId) {
    case 429:
    case 430:
    case 721:
    case 901:
    case 902:
        return true;
    default:
        return false;
    }
}

// Refusal is the starting point: empty texts, texts that are not numbers and a user without a row
// for the function all give plRefuse. A database failure raises and does not read as a refusal.
TPurviewLevel TDMSys::CheckPurview(const QString &functionId, const QString &userId)
{
    const QString function = functionId.trimmed();
    const QString user = userId.trimmed();
    if (function.isEmpty() || user.isEmpty())
        return plRefuse;
    int functionNumber = 0;
    // A text that is no number becomes 0, which is not a free function, so it goes on to be
    // refused below.
    if (!TDM_Model_BasicData_SystemProfile::ParseInt(function, &functionNumber))
        functionNumber = 0;
    if (IsFreeFunction(functionNumber))
        return plFull;
    int userNumber = 0;
    // Texts that are not numbers name no right and no user.
    if (!TDM_Model_BasicData_SystemProfile::ParseInt(function, &functionNumber) || !TDM_Model_BasicData_SystemProfile::ParseInt(user, &userNumber))
        return plRefuse;
    QSqlQuery q = m_db->query(QStringLiteral("select bitRefuse, bitWrite from BasicData_UserPurview where intPurviewID=? and intUserID=?"),
                              {functionNumber, userNumber});
    if (!q.next())
        return plRefuse;
    // The refuse bit wins over the write bit: (1, 1) is refused, (0, 1) is full and (0, 0) is read
    // only.
    if (q.value(0).toInt() != 0)
        return plRefuse;
    if (q.value(1).toInt() != 0)
        return plFull;
    return plReadOnly;
}

TPurviewLevel TDMSys::GetPurview(int functionId)
{
    // With an empty user id even the free functions are refused, because CheckPurview tests for
    // empty texts first.
    return CheckPurview(QString::number(functionId), m_user.ID());
}

void TDMSys::NeedPurview(int functionId)
{
    // Read only passes here. Code that writes has to compare GetPurview with plFull itself.
    if (GetPurview(functionId) == plRefuse)
        throw Exception(QStringLiteral("没有操作权限"));
}

bool TDMSys::IsPasswordHash(const QString &stored) { return PasswordHash::IsHash(stored); }

bool TDMSys::PasswordMatches(const QString &stored, const QString &typed)
{
    // A stored text that is not a hash is compared as it is, with case. Two empty texts match
    // here; CheckUserPassword turns an empty stored password away before it gets this far.
    if (!IsPasswordHash(stored))
        return stored == typed;
    return PasswordHash::Matches(stored, typed);
}

QString TDMSys::MakePasswordHash(const QString &password) { return PasswordHash::Make(password); }

bool TDMSys::CheckUserPassword(const QString &userId, const QString &password)
{
    int id = 0;
    if (!TDM_Model_BasicData_SystemProfile::ParseInt(userId.trimmed(), &id))
        return false;
    // A database failure raises: it must never read as a wrong password.
    QSqlQuery q = m_db->query(QStringLiteral("select vhrPassword from BasicData_SysUser where intID=?"), {id});
    // A user that does not exist never logs in, whatever was typed.
    if (!q.next())
        return false;
    const QString stored = q.value(0).toString();
    // Lets go of the finished select before the update below runs on the same connection.
    q = QSqlQuery();
    // An empty password proves nothing, not even an empty one typed: the
    // user must first set one.
    if (stored.isEmpty())
        return false;
    if (IsPasswordHash(stored))
        return PasswordMatches(stored, password);
    if (stored != password)
        return false;
    // A plain password from before hashing: replace it now that it is known
    // to be right. A failure here does not refuse the log-in.
    try {
        // The old text is part of the condition, so a password changed by someone else in the
        // meantime is not overwritten: the update then matches no row.
        m_db->exec(QStringLiteral("update BasicData_SysUser set vhrPassword=? where intID=? and vhrPassword=?"),
                   {MakePasswordHash(password), id, stored});
    } catch (const Exception &e) {
        WriteLog(QStringLiteral("用户密码加密保存失败：%1").arg(e.message()), 2);
    }
    return true;
}

// Answers a name only when exactly one user is not stopped and that user's password is empty;
// otherwise the text is empty. The loop ends at the second row, as the answer is settled by then.
QString TDMSys::GetSingleUserNoPassword()
{
    QSqlQuery q = m_db->query(QStringLiteral("select vhrName, vhrPassword from BasicData_SysUser where bitIsStoped=0"));
    QString name, password;
    int count = 0;
    while (q.next()) {
        if (++count > 1)
            return {};
        name = q.value(0).toString();
        password = q.value(1).toString();
    }
    if (count == 1 && password.isEmpty())
        return name;
    return {};
}

// Does nothing when nobody is logged on. A database failure goes on to the caller.
void TDMSys::SetUserLoggedOff()
{
    if (!m_user.IsLoggedOn())
        return;
    int id = 0;
    if (!TDM_Model_BasicData_SystemProfile::ParseInt(m_user.ID().trimmed(), &id))
        return;
    m_db->exec(QStringLiteral("update BasicData_SysUser set vhrUserState=? where intID=?"), {QStringLiteral("未登陆"), id});
}

// In doubt the cost stays hidden: a user id that is no number, a missing row or a failed query
// gives false.
bool TDMSys::GetUserShowCost()
{
    try {
        int id = 0;
        if (!TDM_Model_BasicData_SystemProfile::ParseInt(m_user.ID().trimmed(), &id))
            return false;
        return m_db->scalar(QStringLiteral("select bitShowCost from BasicData_SysUser where intID=?"), {id}, 0).toInt() != 0;
    } catch (const Exception &e) {
        WriteLog(QStringLiteral("读取用户成本权限失败：%1").arg(e.message()), 2);
        return false;
    }
}

// ---------------------------------------------------------------------------
// Code rules

QList<int> TDMSys::ParseSegmentWidths(const QString &text, int levelCount)
{
    // "3-2-2" with three levels gives 3, 2, 2; "3-2" with three levels raises, because the count
    // must match. Spaces around a part are dropped.
    const QStringList parts = text.split(QLatin1Char('-'));
    QList<int> widths;
    for (const QString &part : parts) {
        int width = 0;
        if (!TDM_Model_BasicData_SystemProfile::ParseInt(part.trimmed(), &width))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(part));
        widths.append(width);
    }
    if (widths.size() != levelCount)
        throw EConvertError(QStringLiteral("请检查编码位数的个数，使之与编码级数对应！"));
    return widths;
}

// For rules with a single width: the whole text must be one number. A missing or empty rule gives
// 1, any other text raises.
int TDMSys::GetCodeLength(const QString &kind)
{
    const QString v = m_db->scalar(QStringLiteral("select vhrExplanation from BasicData_SystemProfile where vhrCategory='USERSET' and vhrKey=?"),
                                   {kind}).toString();
    if (v.isEmpty())
        return 1;
    int width = 0;
    if (!TDM_Model_BasicData_SystemProfile::ParseInt(v, &width))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v));
    return width;
}

QString TDMSys::ZeroPadLeft(const QString &text, int width)
{
    // "42" at width 5 gives "00042" and a text of exactly the width is unchanged. A longer one
    // gives a null text, never a shortened number, so callers must test the length or the result.
    if (text.size() > width)
        return {};
    return QString(width - text.size(), QLatin1Char('0')) + text;
}

// Adds one and pads to the width: "0099" at width 4 becomes "0100", and an empty last number
// starts at 1. The last number must hold nothing but the number, as anything else raises.
QString TDMSys::NextNumberText(const QString &lastNumber, int width)
{
    qint64 next = 1;
    if (!lastNumber.isEmpty()) {
        bool ok = false;
        next = lastNumber.trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(lastNumber));
        ++next;
    }
    const QString text = QString::number(next);
    // "9999" at width 4 would become "10000". Raising here keeps ZeroPadLeft from turning the
    // overflow into an empty code.
    if (text.size() > width)
        throw ECodeOverflow(width);
    return ZeroPadLeft(text, width);
}

// The statement must return the serial part alone, since a prefix in it could not be read as a
// number. Nothing is reserved: two calls without a save in between give the same serial.
QString TDMSys::NextSerialText(const QString &maxCodeSql, int width)
{
    const QVariant top = m_db->scalar(maxCodeSql);
    const QString text = top.isNull() ? QString() : top.toString().trimmed();
    // The first code of a kind: width 4 gives "0001". Widths of 1 and below give "1", which also
    // covers a width of 0, where NextNumberText would raise an overflow.
    if (text.isEmpty())
        return width <= 1 ? QStringLiteral("1") : QString(width - 1, QLatin1Char('0')) + QLatin1Char('1');
    return NextNumberText(text, width);
}

// Callers must tell the outcomes apart: "-1" means no rule or no level count, an empty text means
// the rule or a query failed, and ECodeOverflow means the width is used up. Any other text is the
// new code.
QString TDMSys::MakeNewCode(const QString &maxCodeSql, const QString &kind)
{
    QString result;
    try {
        QSqlQuery q = m_db->query(QStringLiteral("select vhrValue, vhrValue1, vhrExplanation from BasicData_SystemProfile "
                                                 "where vhrCategory='USERSET' and vhrKey=?"),
                                  {kind});
        if (!q.next())
            return QStringLiteral("-1");
        const QString prefixFormat = q.value(0).toString();
        const QString levels = q.value(1).toString();
        const QString explanation = q.value(2).toString();
        q = QSqlQuery();
        if (levels.isEmpty())
            return QStringLiteral("-1");
        int levelCount = 0;
        if (!TDM_Model_BasicData_SystemProfile::ParseInt(levels.trimmed(), &levelCount))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(levels));
        const QList<int> widths = ParseSegmentWidths(explanation, levelCount);
        // Only the first segment's width is used. With levels "2", explanation "4-2" and a highest
        // serial "0012", the result is "0013". The remaining widths are still checked by
        // ParseSegmentWidths.
        const QString serial = NextSerialText(maxCodeSql, widths.value(0));
        QString prefix;
        // There is no date prefix when the format is empty, is the word for "none", or is of kind
        // 3 by GetTextCharKind; the code is then the bare serial.
        if (!prefixFormat.isEmpty() && prefixFormat != QLatin1String("无") && GetTextCharKind(prefixFormat) != 3)
            prefix = FormatDateTime(prefixFormat, GetNow());
        result = prefix + serial;
    } catch (const ECodeOverflow &) {
        // Handled ahead of the general case, so that a full number range reaches the caller as
        // such and is not turned into an empty code.
        throw;
    } catch (const Exception &e) {
        // A broken rule gives no code (the caller refuses to save); why is logged.
        WriteLog(QStringLiteral("生成编码失败（%1）：%2").arg(kind, e.message()), 2);
    }
    return result;
}

} // namespace quellix
