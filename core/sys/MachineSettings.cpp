/*
 * Turns the text of config.ini into typed settings for one workstation and writes changes back.
 * Getters go through a few helpers that read a key, apply a default when it is empty and, for
 * numbers, report text that cannot be parsed through the log callback. Reading is not passive: an
 * absent key is added to the file, some defaults are written back, and passwords found in clear
 * are moved to the secrets store. The two clock values are also kept in memory, so their Seen
 * readers can differ from the file until they are read again or forgotten.
 */
#include "MachineSettings.h"

#include "BuiltInHostUrl.h"

#include "core/tools/TDateTime.h"
#include "core/tools/TSystemEx.h"
#include "core/tools/Exceptions.h"
#include "core/tools/FailureLog.h"
#include "TDBHelper.h"
#include "TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDir>
#include <QRegularExpression>

namespace quellix {

namespace {

// The section names are part of the file format: renaming one leaves the stored values behind in
// the old section, and the getters answer with defaults.
const QString kSystem = QStringLiteral("System");
const QString kOnline = QStringLiteral("Online");
const QString kLog = QStringLiteral("Log");
const QString kTitle = QStringLiteral("Title");
const QString kCardDevice = QStringLiteral("CardDevice");
const QString kEnroll = QStringLiteral("Enroll");
const QString kDBBackUp = QStringLiteral("DBBackUp");
const QString kCustomerDisplay = QStringLiteral("CustomerDisplay");

// Our own service host; the stand-in server listens here for a demo.
const QString kDefaultHostUrl = QStringLiteral("http://127.0.0.1:18080/VorlenWebService");
// The title shown until a shop stores its own (scrambled like the stored ones).
const QString kDefaultTitle = QStringLiteral("Quellix美容美发管理系统");
const QString kDefaultEdition = QStringLiteral("标准版");

// The year 100 stands for "no time recorded". It is a valid QDateTime earlier than any real
// business time, so callers can compare with it without a null check.
const QDateTime kNoLastSysteTime(QDate(100, 1, 1), QTime(0, 0));

} // namespace

// Nothing is read here; each setting is fetched when its getter is called. The callback must be
// callable, since malformed values and backup folder failures are reported through it unchecked.
MachineSettings::MachineSettings(const QString &configFile, Secrets &secrets, LogLine logLine)
    : m_ini(configFile), m_secrets(secrets), m_logLine(std::move(logLine))
{
}

// Reads no file, so it answers the same address whatever host the workstation has configured.
QString BuiltInHostUrl() { return kDefaultHostUrl; }

QString MachineSettings::ServiceHostUrl()
{
    // An empty host gets ours, written back; a host without a folder gets
    // the service folder (in memory only).
    QString host = iniText(kOnline, QStringLiteral("HostUrl")).trimmed();
    // The built-in address already has a folder, so the step that appends one below leaves it
    // alone and the text in the file equals the text returned.
    if (host.isEmpty()) {
        host = kDefaultHostUrl;
        iniWrite(kOnline, QStringLiteral("HostUrl"), host);
    }
    const qsizetype slashes = host.indexOf(QLatin1String("//"));
    const QString rest = slashes >= 0 ? host.mid(slashes + 2) : host.mid(1);
    if (!rest.contains(QLatin1Char('/')))
        host += QStringLiteral("/VorlenWebService");
    return host;
}

// Makes both proxy keys appear in the file for someone editing it by hand. The proxy password is
// not among them because its value belongs in the secrets store, see GetHPRIOPassword.
void MachineSettings::ShowProxyKeys()
{
    for (const char *key : {"HPRIO_Proxy", "HPRIO_UserName"}) {
        const QString k = QLatin1String(key);
        if (iniText(kOnline, k).isEmpty())
            iniWrite(kOnline, k, QString());
    }
}

// Answers from memory once the value has been read or set, so frequent callers do not touch the
// file. A change made to the file by hand is not seen here until GetLastSysteTime or
// ForgetClockValues is called.
QDateTime MachineSettings::LastSysteTimeSeen()
{
    return m_lastSysteTime ? *m_lastSysteTime : GetLastSysteTime();
}

int MachineSettings::LessLastSysteTimeSeen()
{
    return m_lessLastSysteTime ? *m_lessLastSysteTime : GetLessLastSysteTime();
}

// Makes the next Seen calls read the file again. This matters after setters ran under an
// IniFile::Held that was dropped without commit(): they have already put their values in memory,
// but the file never received them.
void MachineSettings::ForgetClockValues()
{
    m_lastSysteTime.reset();
    m_lessLastSysteTime.reset();
}

// The three texts are passed in one arg() call, which fills all places in a single pass. Chained
// calls would also replace a "%2" that happens to stand in the stored text.
QString MachineSettings::MalformedText(const QString &where, const QString &text, const QString &used)
{
    return QStringLiteral("设置值无法识别，已使用默认值：%1 = \"%2\"，使用 %3").arg(where, text, used);
}

// Only reports: the unreadable text stays in the file, so the same line is logged again at each
// read until someone corrects it.
void MachineSettings::logMalformed(const QString &where, const QString &text, const QString &used)
{
    m_logLine(MalformedText(where, text, used));
}

// Can write and can raise, because IniFile adds an absent key with an empty value. The default
// passed here therefore answers only while the key is absent; from the next read on the text is
// ''. That is why the helpers below test for empty text and apply a default of their own.
QString MachineSettings::iniText(const QString &section, const QString &key, const QString &defaultValue)
{
    return m_ini.read(section, key, defaultValue);
}

void MachineSettings::iniWrite(const QString &section, const QString &key, const QString &value)
{
    m_ini.write(section, key, value);
}


// Strict switch: just "1" is on, so "2" or "true" reads as off and nothing is logged. With
// writeBack the default becomes visible and fixed in the file; without it the key stays empty and
// keeps following the default in the code.
bool MachineSettings::iniOneIsOn(const QString &section, const QString &key, bool whenEmpty, bool writeBack)
{
    const QString v = iniText(section, key);
    if (v.isEmpty()) {
        if (writeBack)
            iniWrite(section, key, whenEmpty ? QStringLiteral("1") : QStringLiteral("0"));
        return whenEmpty;
    }
    return v == QLatin1String("1");
}

// The lenient counterpart of iniOneIsOn: "0" is off and any other text is on, so "2" or "yes"
// counts as on here. Swapping the two helpers changes the meaning of such values on existing
// machines.
bool MachineSettings::iniZeroIsOff(const QString &section, const QString &key, bool whenEmpty, bool writeBack)
{
    const QString v = iniText(section, key);
    if (v.isEmpty()) {
        if (writeBack)
            iniWrite(section, key, whenEmpty ? QStringLiteral("1") : QStringLiteral("0"));
        return whenEmpty;
    }
    return v != QLatin1String("0");
}

// Empty text gives the default silently, while text that ParseInt refuses gives it with a log
// line. readDefault must spell the same number as defaultValue: with "2400" and 2400, the first
// read of an absent key parses "2400", and later reads find the key empty and fall back to 2400.
// Ranges are not checked, so callers get negative numbers as stored.
int MachineSettings::iniInt(const QString &section, const QString &key, int defaultValue, bool writeBack,
                   const QString &readDefault)
{
    const QString v = iniText(section, key, readDefault);
    if (v.trimmed().isEmpty()) {
        if (writeBack)
            iniWrite(section, key, QString::number(defaultValue));
        return defaultValue;
    }
    int value = defaultValue;
    if (!TDM_Model_BasicData_SystemProfile::ParseInt(v.trimmed(), &value)) {
        logMalformed(QStringLiteral("[%1] %2").arg(section, key), v, QString::number(defaultValue));
        return defaultValue;
    }
    return value;
}

// A value in config.ini wins over the stored secret, so a password typed into the file by hand
// replaces the old one at the next read.
QString MachineSettings::secretMovedFromIni(const QString &section, const QString &key, const char *secretName)
{
    const QString name = QLatin1String(secretName);
    const QString inIni = iniText(section, key);
    if (!inIni.isEmpty()) {
        // An older machine kept it in config.ini in clear: move it.
        m_secrets.setValue(name, inIni);
        // Cleared only after the secret is stored: if storing raises, the password is still in the
        // file and the next read tries again.
        iniWrite(section, key, QString());
        return inIni;
    }
    return m_secrets.value(name, QString());
}

// The clear text has to go as well. If it stayed, the next secretMovedFromIni would find it and
// put the old password back over the new one.
void MachineSettings::setSecret(const QString &section, const QString &key, const char *secretName, const QString &value)
{
    m_secrets.setValue(QLatin1String(secretName), value);
    if (!iniText(section, key).isEmpty())
        iniWrite(section, key, QString());
}

// The server and backup addresses are handed out as stored, '' when not set. Unlike
// ServiceHostUrl, they get no built-in host and no folder.
QString MachineSettings::GetShopSvrWSUrl() { return iniText(kOnline, QStringLiteral("ShopSvrWSUrl")); }
QString MachineSettings::GetShopSvrWSUrl2() { return iniText(kOnline, QStringLiteral("ShopSvrWSUrl2")); }
void MachineSettings::SetShopSvrWSUrl(const QString &url)
{
    iniWrite(kOnline, QStringLiteral("ShopSvrWSUrl"), url);
}
void MachineSettings::SetShopSvrWSUrl2(const QString &url)
{
    iniWrite(kOnline, QStringLiteral("ShopSvrWSUrl2"), url);
}
QString MachineSettings::GetBackUpHostUrl() { return iniText(kOnline, QStringLiteral("BackUpHostUrl")); }
QString MachineSettings::GetBackUpHostUrl2() { return iniText(kOnline, QStringLiteral("BackUpHostUrl2")); }
void MachineSettings::SetBackUpHostUrl(const QString &url)
{
    iniWrite(kOnline, QStringLiteral("BackUpHostUrl"), url);
}
void MachineSettings::SetBackUpHostUrl2(const QString &url)
{
    iniWrite(kOnline, QStringLiteral("BackUpHostUrl2"), url);
}

// The answer is always positive. Empty and "0" count as not set and are replaced by 20 in the
// file; other unusable text, such as "-5" or "abc", is logged and left there while 20 is used;
// "45" gives 45.
int MachineSettings::GetWaitRemoteCallResultMaxSec()
{
    const QString key = QStringLiteral("WaitRemoteCallResultMaxSec");
    const QString v = iniText(kOnline, key).trimmed();
    int seconds = 0;
    if (v.isEmpty() || v == QLatin1String("0")) {
        iniWrite(kOnline, key, QStringLiteral("20"));
        return 20;
    }
    if (!TDM_Model_BasicData_SystemProfile::ParseInt(v, &seconds) || seconds <= 0) {
        logMalformed(QStringLiteral("[Online] %1").arg(key), v, QStringLiteral("20"));
        return 20;
    }
    return seconds;
}
// Stores the number unchecked; zero or a negative one is turned into 20 when it is read.
void MachineSettings::SetWaitRemoteCallResultMaxSec(int seconds)
{
    iniWrite(kOnline, QStringLiteral("WaitRemoteCallResultMaxSec"), QString::number(seconds));
}

bool MachineSettings::GetCanSelfStopWaitAsynCall() { return iniZeroIsOff(kOnline, QStringLiteral("CanSelfStopWaitAsynCall"), true, true); }
void MachineSettings::SetCanSelfStopWaitAsynCall(bool on) { iniWrite(kOnline, QStringLiteral("CanSelfStopWaitAsynCall"), on ? QStringLiteral("1") : QStringLiteral("0")); }
QString MachineSettings::GetClientExtra() { return iniText(kOnline, QStringLiteral("ClientExtra")); }
void MachineSettings::SetClientExtra(const QString &text) { iniWrite(kOnline, QStringLiteral("ClientExtra"), text); }
QString MachineSettings::GetHPRIOProxy() { return iniText(kOnline, QStringLiteral("HPRIO_Proxy")); }
void MachineSettings::SetHPRIOProxy(const QString &text) { iniWrite(kOnline, QStringLiteral("HPRIO_Proxy"), text); }
QString MachineSettings::GetHPRIOUserName() { return iniText(kOnline, QStringLiteral("HPRIO_UserName")); }
void MachineSettings::SetHPRIOUserName(const QString &text) { iniWrite(kOnline, QStringLiteral("HPRIO_UserName"), text); }
// Reading can change both stores, since a password still in config.ini is moved on the way.
QString MachineSettings::GetHPRIOPassword() { return secretMovedFromIni(kOnline, QStringLiteral("HPRIO_Password"), "HPRIO_Password"); }
void MachineSettings::SetHPRIOPassword(const QString &text) { setSecret(kOnline, QStringLiteral("HPRIO_Password"), "HPRIO_Password", text); }
// The proxy stays unused until the key is "1". The two server switches below work the other way
// when empty: they are on until some text other than "1" is stored.
bool MachineSettings::GetAllowUseProxy() { return iniOneIsOn(kOnline, QStringLiteral("AllowUseProxy"), false, false); }
void MachineSettings::SetAllowUseProxy(bool on) { iniWrite(kOnline, QStringLiteral("AllowUseProxy"), on ? QStringLiteral("1") : QStringLiteral("0")); }
bool MachineSettings::GetAllowAccessMainSvr() { return iniOneIsOn(kOnline, QStringLiteral("AllowAccessMainSvr"), true, false); }
void MachineSettings::SetAllowAccessMainSvr(bool on) { iniWrite(kOnline, QStringLiteral("AllowAccessMainSvr"), on ? QStringLiteral("1") : QStringLiteral("0")); }
bool MachineSettings::GetAllowAccessReduSvr() { return iniOneIsOn(kOnline, QStringLiteral("AllowAccessReduSvr"), true, false); }
void MachineSettings::SetAllowAccessReduSvr(bool on) { iniWrite(kOnline, QStringLiteral("AllowAccessReduSvr"), on ? QStringLiteral("1") : QStringLiteral("0")); }
bool MachineSettings::GetAutoUpdateSvrURL() { return iniOneIsOn(kOnline, QStringLiteral("AutoUpdateSvrURL"), true, false); }
QStringList MachineSettings::GetAllowedSvrHosts()
{
    const QString text = iniText(kOnline, QStringLiteral("AllowedSvrHosts"), QStringLiteral("ortik-soft.com"));
    QStringList hosts;
    // Commas, semicolons and white space all separate, in any mix: "A.com; b.com" gives "a.com"
    // and "b.com". The hosts come out in lower case, so a host compared with them must be lowered
    // first.
    for (const QString &h : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts))
        hosts << h.trimmed().toLower();
    return hosts;
}

// The server addresses written to this file because a server announced
// them, so that the next start does not count their hosts as configured.
QStringList MachineSettings::GetAnnouncedSvrUrls()
{
    // A blank is the separator, which works because AddAnnouncedSvrUrls refuses addresses that
    // contain one.
    return iniText(kOnline, QStringLiteral("AnnouncedSvrUrls")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Keeps at most eight addresses, oldest first. With seven stored and three new ones the list grows
// to ten and the two oldest are dropped. An address already in the list keeps its place, so
// announcing it again does not make it last longer.
void MachineSettings::AddAnnouncedSvrUrls(const QStringList &urls)
{
    QStringList kept = GetAnnouncedSvrUrls();
    for (const QString &url : urls) {
        const QString u = url.trimmed();
        // An address with a blank inside would fall apart into two entries at the next read. The
        // comparison is exact, so two spellings differing in case are two entries.
        if (!u.isEmpty() && !u.contains(QLatin1Char(' ')) && !kept.contains(u))
            kept << u;
    }
    // Only the last few can still be in use.
    while (kept.size() > 8)
        kept.removeFirst();
    iniWrite(kOnline, QStringLiteral("AnnouncedSvrUrls"), kept.join(QLatin1Char(' ')));
}

// The key must keep this spelling: IniFile looks it up by name, and another spelling would be a
// different, empty key that reads as off.
bool MachineSettings::GetHalfOfflineEnabled() { return iniOneIsOn(kOnline, QStringLiteral("HalfOfflineEnabeld"), false, false); }

QString MachineSettings::GetLocalImagePath()
{
    const QString v = iniText(kSystem, QStringLiteral("LocalImagePath"));
    // The default folder is worked out at each call and not written back, so it moves along with
    // the program. A stored path is returned as it stands, with no slash added.
    return v.isEmpty() ? TDBHelper::GetExePath() + QStringLiteral("LocalImages") : v;
}

// Always reads the file and refreshes the remembered value. Empty text gives kNoLastSysteTime
// silently, and text that is no date gives it with a log line.
QDateTime MachineSettings::GetLastSysteTime()
{
    const QString v = iniText(kSystem, QStringLiteral("LastSysteTime")).trimmed();
    QDateTime moment = kNoLastSysteTime;
    if (!v.isEmpty()) {
        const QDateTime read = DbDate::fromText(v);
        if (read.isValid())
            moment = read;
        else
            logMalformed(QStringLiteral("[System] LastSysteTime"), v, DbDate::toText(kNoLastSysteTime));
    }
    // Remembered even when it is the fallback, so LastSysteTimeSeen does not read the file and log
    // the same malformed text at every call.
    m_lastSysteTime = moment;
    return moment;
}

void MachineSettings::SetLastSysteTime(const QDateTime &moment)
{
    // The file comes first: if the write raises, the remembered value stays the old one and still
    // agrees with the file.
    iniWrite(kSystem, QStringLiteral("LastSysteTime"), DbDate::toText(moment));
    m_lastSysteTime = moment;
}

int MachineSettings::GetLessLastSysteTime()
{
    const int v = iniInt(kSystem, QStringLiteral("LessLastSysteTime"), 0, false);
    m_lessLastSysteTime = v;
    return v;
}

void MachineSettings::SetLessLastSysteTime(int value)
{
    iniWrite(kSystem, QStringLiteral("LessLastSysteTime"), QString::number(value));
    m_lessLastSysteTime = value;
}

bool MachineSettings::GetAutoShowOPNavigation() { return iniZeroIsOff(kSystem, QStringLiteral("AutoShowOPNavigation"), true, false); }
void MachineSettings::SetAutoShowOPNavigation(bool on) { iniWrite(kSystem, QStringLiteral("AutoShowOPNavigation"), on ? QStringLiteral("1") : QStringLiteral("0")); }

// Stored titles are scrambled and the default is plain text, returned without unscrambling. A
// title that cannot be unscrambled is logged and replaced by the default, so a damaged entry does
// not stop the caller.
QString MachineSettings::unscrambledTitle(const QString &key, const QString &defaultPlain)
{
    const QString v = iniText(kTitle, key).trimmed();
    if (v.isEmpty())
        return defaultPlain;
    try {
        return Tvx_StrTools::UnscrambleFromHexNoKey(v);
    } catch (const Exception &) {
        logMalformed(QStringLiteral("[Title] %1").arg(key), v, defaultPlain);
        return defaultPlain;
    }
}

QString MachineSettings::GetSystemTitle() { return unscrambledTitle(QStringLiteral("SystemTitle"), kDefaultTitle); }
QString MachineSettings::GetSystemEdition() { return unscrambledTitle(QStringLiteral("SystemEdition"), kDefaultEdition); }
QString MachineSettings::GetTechnicCompany() { return unscrambledTitle(QStringLiteral("TechnicCompany"), QString()); }

// Like unscrambledTitle but for the System section, with '' as the fallback. Damaged options
// therefore act like no options, and systemExSwitch then leaves everything visible.
QString MachineSettings::GetSystemEx()
{
    const QString v = iniText(kSystem, QStringLiteral("SystemEx")).trimmed();
    if (v.isEmpty())
        return {};
    try {
        return Tvx_StrTools::UnscrambleFromHexNoKey(v);
    } catch (const Exception &) {
        logMalformed(QStringLiteral("[System] SystemEx"), v, QString());
        return {};
    }
}

// A part is hidden only when the options can be read, name this installation's title and hold "0"
// for the switch; in all other cases it shows. Both texts are read at each call, so changing the
// title alone can make hidden parts visible again.
bool MachineSettings::systemExSwitch(const QString &name)
{
    // The options apply only to the installation whose title they name.
    const QString options = GetSystemEx();
    if (options.isEmpty())
        return true;
    if (!TSystemEx::TitleIs(options, GetSystemTitle()))
        return true;
    return TSystemEx::GetValue(options, name) != QLatin1String("0");
}

bool MachineSettings::GetLogoVisible() { return systemExSwitch(QStringLiteral("LogoVisible")); }
bool MachineSettings::GetHelpVisible() { return systemExSwitch(QStringLiteral("HelpVisible")); }
bool MachineSettings::GetOnLineVisible() { return systemExSwitch(QStringLiteral("OnLineVisible")); }
bool MachineSettings::GetServerInfoVisible() { return systemExSwitch(QStringLiteral("ServerInfoVisible")); }
bool MachineSettings::GetMemberWeightLossVisible() { return systemExSwitch(QStringLiteral("MemberWeightLossVisible")); }

// The card reader numbers write their defaults back, so the file shows the values in use after the
// first read. They are not checked against what a port or reader supports; that is left to the
// code that opens the device.
int MachineSettings::GetCardDeviceType() { return iniInt(kCardDevice, QStringLiteral("CardDeviceType"), 0, true); }
void MachineSettings::SetCardDeviceType(int value) { iniWrite(kCardDevice, QStringLiteral("CardDeviceType"), QString::number(value)); }
int MachineSettings::GetComPortIndex() { return iniInt(kCardDevice, QStringLiteral("ComPortIndex"), 1, true); }
void MachineSettings::SetComPortIndex(int value) { iniWrite(kCardDevice, QStringLiteral("ComPortIndex"), QString::number(value)); }
int MachineSettings::GetComBaudRate() { return iniInt(kCardDevice, QStringLiteral("ComBaudRate"), 19200, true); }
void MachineSettings::SetComBaudRate(int value) { iniWrite(kCardDevice, QStringLiteral("ComBaudRate"), QString::number(value)); }
int MachineSettings::GetComDataBits() { return iniInt(kCardDevice, QStringLiteral("ComDataBits"), 8, true); }
void MachineSettings::SetComDataBits(int value) { iniWrite(kCardDevice, QStringLiteral("ComDataBits"), QString::number(value)); }
int MachineSettings::GetComStopBits() { return iniInt(kCardDevice, QStringLiteral("ComStopBits"), 1, true); }
void MachineSettings::SetComStopBits(int value) { iniWrite(kCardDevice, QStringLiteral("ComStopBits"), QString::number(value)); }
int MachineSettings::GetCardType() { return iniInt(kCardDevice, QStringLiteral("CardType"), 2, true); }
void MachineSettings::SetCardType(int value) { iniWrite(kCardDevice, QStringLiteral("CardType"), QString::number(value)); }
bool MachineSettings::GetEnterAfterMag() { return iniOneIsOn(kCardDevice, QStringLiteral("EnterAfterMag"), true, true); }
void MachineSettings::SetEnterAfterMag(bool on) { iniWrite(kCardDevice, QStringLiteral("EnterAfterMag"), on ? QStringLiteral("1") : QStringLiteral("0")); }
bool MachineSettings::GetCardPwdProtect() { return iniOneIsOn(kCardDevice, QStringLiteral("CardPwdProtect"), false, true); }
void MachineSettings::SetCardPwdProtect(bool on) { iniWrite(kCardDevice, QStringLiteral("CardPwdProtect"), on ? QStringLiteral("1") : QStringLiteral("0")); }
// Read as a number, so any value but 0 is on: "2" is on here, where iniOneIsOn would call it off.
// The key's spelling has to match the setter below, or a stored choice is no longer found.
bool MachineSettings::GetCardCanMultiMake() { return iniInt(kCardDevice, QStringLiteral("CardCanMulitMake"), 0, false, QStringLiteral("0")) != 0; }
void MachineSettings::SetCardCanMultiMake(bool on) { iniWrite(kCardDevice, QStringLiteral("CardCanMulitMake"), on ? QStringLiteral("1") : QStringLiteral("0")); }
// The card passwords follow the same path as the proxy password, each under its own name in the
// secrets store, so setting one leaves the other alone.
QString MachineSettings::GetICCardWritePwd() { return secretMovedFromIni(kCardDevice, QStringLiteral("ICCardWritePwd"), "ICCardWritePwd"); }
void MachineSettings::SetICCardWritePwd(const QString &text) { setSecret(kCardDevice, QStringLiteral("ICCardWritePwd"), "ICCardWritePwd", text); }
QString MachineSettings::GetICCardOldPwd() { return secretMovedFromIni(kCardDevice, QStringLiteral("ICCardOldPwd"), "ICCardOldPwd"); }
void MachineSettings::SetICCardOldPwd(const QString &text) { setSecret(kCardDevice, QStringLiteral("ICCardOldPwd"), "ICCardOldPwd", text); }
bool MachineSettings::GetEnrollEnabled() { return iniOneIsOn(kEnroll, QStringLiteral("EnrollEnabled"), false, true); }
void MachineSettings::SetEnrollEnabled(bool on) { iniWrite(kEnroll, QStringLiteral("EnrollEnabled"), on ? QStringLiteral("1") : QStringLiteral("0")); }

// Answers a folder that exists and ends with a slash, so a file name can be appended directly. ''
// means it could not be read or created, with the reason logged; the caller has to test for it, or
// the appended name would become a relative path.
QString MachineSettings::GetAutoBackUpPath()
{
    try {
        QString path = iniText(kDBBackUp, QStringLiteral("AutoBackUpPath"));
        if (path.isEmpty())
            path = TDBHelper::GetBackupPath();
        path = QDir::fromNativeSeparators(path);
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        // mkpath also succeeds when the folder is already there, so only a real failure, such as a
        // missing drive or no rights, ends here.
        if (!QDir().mkpath(path)) {
            m_logLine(QStringLiteral("无法创建自动备份目录：%1").arg(path));
            return {};
        }
        return path;
    } catch (const Exception &e) {
        m_logLine(QStringLiteral("读取自动备份目录失败：%1").arg(e.message()));
        return {};
    }
}
// Stored as given; the slash is added and the folder created when the path is read.
void MachineSettings::SetAutoBackUpPath(const QString &path) { iniWrite(kDBBackUp, QStringLiteral("AutoBackUpPath"), path); }
int MachineSettings::GetAutoBackUpCount() { return iniInt(kDBBackUp, QStringLiteral("AutoBackUpCount"), 30, false); }
void MachineSettings::SetAutoBackUpCount(int count) { iniWrite(kDBBackUp, QStringLiteral("AutoBackUpCount"), QString::number(count)); }
// Three answers rather than two: 255 covers an empty key and any text other than "0" or "1", so
// the caller can tell "not decided" from "off". Storing 2 with the setter reads back as 255.
int MachineSettings::GetAutoBackUp()
{
    const QString v = iniText(kDBBackUp, QStringLiteral("AutoBackUp"));
    if (v == QLatin1String("0"))
        return 0;
    if (v == QLatin1String("1"))
        return 1;
    return 255;
}
void MachineSettings::SetAutoBackUp(int value) { iniWrite(kDBBackUp, QStringLiteral("AutoBackUp"), QString::number(value)); }
// The display settings pass their default twice, as text for an absent key and as a number for an
// empty one, and the pair must stay equal. They are not written back, so the keys stay empty until
// a value is set.
int MachineSettings::GetCustomerDisplayDevice() { return iniInt(kCustomerDisplay, QStringLiteral("Device"), 0, false, QStringLiteral("0")); }
void MachineSettings::SetCustomerDisplayDevice(int value) { iniWrite(kCustomerDisplay, QStringLiteral("Device"), QString::number(value)); }
int MachineSettings::GetCustomerDisplayCom() { return iniInt(kCustomerDisplay, QStringLiteral("Com"), 1, false, QStringLiteral("1")); }
void MachineSettings::SetCustomerDisplayCom(int value) { iniWrite(kCustomerDisplay, QStringLiteral("Com"), QString::number(value)); }
int MachineSettings::GetCustomerDisplayBaud() { return iniInt(kCustomerDisplay, QStringLiteral("Baud"), 2400, false, QStringLiteral("2400")); }
void MachineSettings::SetCustomerDisplayBaud(int value) { iniWrite(kCustomerDisplay, QStringLiteral("Baud"), QString::number(value)); }


// Must not raise or log through m_logLine, since it is asked while a log line is being written.
// iniOneIsOn suits this because it does not report malformed text; iniInt does, and could lead
// back here.
bool MachineSettings::GetIsLog()
{
    try {
        return iniOneIsOn(kLog, QStringLiteral("IsLog"), false, true);
    } catch (const Exception &e) {
        // WriteLog asks this on every line: the failure goes straight to the
        // file so it cannot call itself back.
        FailureLog::Write(QStringLiteral("读取日志开关失败"), e.message());
        // With the switch unreadable the log counts as off, so ordinary lines are skipped until
        // the file can be read again.
        return false;
    }
}

} // namespace quellix
