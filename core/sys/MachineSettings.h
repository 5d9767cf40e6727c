#pragma once

#include "IniFile.h"
#include "Secrets.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quellix {

// This workstation's own settings: the keys of config.ini (and the secrets
// older machines kept there, moved to secrets.ini on first read). One object
// per program, owned by the system module; config.ini is parsed once per
// process and every write goes through to the file at once (IniFile). A
// value that cannot be read gives its default and a line in the log.
class MachineSettings
{
public:
    using LogLine = std::function<void(const QString &line)>;
    MachineSettings(const QString &configFile, Secrets &secrets, LogLine logLine);
    MachineSettings(const MachineSettings &) = delete;
    MachineSettings &operator=(const MachineSettings &) = delete;

    // [Online] HostUrl: ours when empty (written back), with the service
    // folder added when it names none.
    QString ServiceHostUrl();
    // Writes the proxy keys empty when absent, so the file shows them.
    void ShowProxyKeys();
    // The last time seen and its switch as read last (read now when not yet).
    QDateTime LastSysteTimeSeen();
    int LessLastSysteTimeSeen();
    // The next LastSysteTimeSeen/LessLastSysteTimeSeen read the file again.
    void ForgetClockValues();
    // [Log] IsLog; off (the failure logged) when config.ini cannot be read.
    bool GetIsLog();
    // The log line for a setting whose text is not understood.
    static QString MalformedText(const QString &where, const QString &text, const QString &used);

    QString GetShopSvrWSUrl();
    QString GetShopSvrWSUrl2();
    void SetShopSvrWSUrl(const QString &url);
    void SetShopSvrWSUrl2(const QString &url);
    QString GetBackUpHostUrl();
    QString GetBackUpHostUrl2();
    void SetBackUpHostUrl(const QString &url);
    void SetBackUpHostUrl2(const QString &url);
    int GetWaitRemoteCallResultMaxSec();
    void SetWaitRemoteCallResultMaxSec(int seconds);
    bool GetCanSelfStopWaitAsynCall();
    void SetCanSelfStopWaitAsynCall(bool on);
    QString GetClientExtra();
    void SetClientExtra(const QString &text);
    QString GetHPRIOProxy();
    void SetHPRIOProxy(const QString &text);
    QString GetHPRIOUserName();
    void SetHPRIOUserName(const QString &text);
    // The proxy password is kept in secrets.ini.
    QString GetHPRIOPassword();
    void SetHPRIOPassword(const QString &text);
    bool GetAllowUseProxy();
    void SetAllowUseProxy(bool on);
    bool GetAllowAccessMainSvr();
    void SetAllowAccessMainSvr(bool on);
    bool GetAllowAccessReduSvr();
    void SetAllowAccessReduSvr(bool on);
    bool GetAutoUpdateSvrURL();
    // Hosts whose plain-http addresses the servers may announce besides those
    // config.ini names ([Online] AllowedSvrHosts, separated by "," or ";"; a
    // name also covers its sub-domains); the makers' hosts by default.
    QStringList GetAllowedSvrHosts();
    QStringList GetAnnouncedSvrUrls();
    void AddAnnouncedSvrUrls(const QStringList &urls);
    bool GetHalfOfflineEnabled();
    QString GetLocalImagePath();
    QDateTime GetLastSysteTime();
    void SetLastSysteTime(const QDateTime &moment);
    int GetLessLastSysteTime();
    void SetLessLastSysteTime(int value);
    bool GetAutoShowOPNavigation();
    void SetAutoShowOPNavigation(bool on);
    QString GetSystemEx();
    bool GetLogoVisible();
    bool GetHelpVisible();
    bool GetOnLineVisible();
    bool GetServerInfoVisible();
    bool GetMemberWeightLossVisible();
    QString GetSystemTitle();
    QString GetSystemEdition();
    QString GetTechnicCompany();
    int GetCardDeviceType();
    void SetCardDeviceType(int value);
    int GetComPortIndex();
    void SetComPortIndex(int value);
    int GetComBaudRate();
    void SetComBaudRate(int value);
    int GetComDataBits();
    void SetComDataBits(int value);
    int GetComStopBits();
    void SetComStopBits(int value);
    int GetCardType();
    void SetCardType(int value);
    bool GetEnterAfterMag();
    void SetEnterAfterMag(bool on);
    bool GetCardPwdProtect();
    void SetCardPwdProtect(bool on);
    bool GetCardCanMultiMake();
    void SetCardCanMultiMake(bool on);
    // The card keys are kept in secrets.ini.
    QString GetICCardWritePwd();
    void SetICCardWritePwd(const QString &text);
    QString GetICCardOldPwd();
    void SetICCardOldPwd(const QString &text);
    bool GetEnrollEnabled();
    void SetEnrollEnabled(bool on);
    QString GetAutoBackUpPath();
    void SetAutoBackUpPath(const QString &path);
    int GetAutoBackUpCount();
    void SetAutoBackUpCount(int count);
    int GetAutoBackUp();
    void SetAutoBackUp(int value);
    int GetCustomerDisplayDevice();
    void SetCustomerDisplayDevice(int value);
    int GetCustomerDisplayCom();
    void SetCustomerDisplayCom(int value);
    int GetCustomerDisplayBaud();
    void SetCustomerDisplayBaud(int value);

private:
    void logMalformed(const QString &where, const QString &text, const QString &used);
    QString iniText(const QString &section, const QString &key, const QString &defaultValue = {});
    void iniWrite(const QString &section, const QString &key, const QString &value);
    // "1" on, other non-empty text off; empty gives `whenEmpty` (written back when asked).
    bool iniOneIsOn(const QString &section, const QString &key, bool whenEmpty, bool writeBack);
    // "0" off, other non-empty text on; empty gives `whenEmpty` (written back when asked).
    bool iniZeroIsOff(const QString &section, const QString &key, bool whenEmpty, bool writeBack);
    // An integer; empty gives the default (written back when asked), a
    // malformed text gives the default and is logged.
    int iniInt(const QString &section, const QString &key, int defaultValue, bool writeBack,
               const QString &readDefault = {});
    // A value kept in secrets.ini that older machines kept in config.ini:
    // moved across on first read.
    QString secretMovedFromIni(const QString &section, const QString &key, const char *secretName);
    void setSecret(const QString &section, const QString &key, const char *secretName, const QString &value);
    QString unscrambledTitle(const QString &key, const QString &defaultPlain);
    bool systemExSwitch(const QString &name);

    IniFile m_ini;
    Secrets &m_secrets;
    LogLine m_logLine;
    std::optional<QDateTime> m_lastSysteTime;
    std::optional<int> m_lessLastSysteTime;
};

} // namespace quellix
