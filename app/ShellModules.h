#pragma once

#include "core/gui/IClientAccess.h"
#include "core/gui/IMemberReminderScreens.h"
#include "core/gui/ISMSSendQueueScreens.h"
#include "shell/settings/RuntimeParamServices.h"

#include <memory>

namespace quellix {

class CardModules;
class ClientAccessModules;
class CommonUiFunctions;
class DeskReminderCounts;
class FingerprintModules;
class MemberModules;
class SMSSendModules;
class ICommonRemoteCall;
class ProgramSettingsNeighbours;
class ShellNeighbours;
class TDMBasicDataPurview;
class TDMSys;
class TDMSysUpgrade;
class TDMSysWeb;
class TDM_Model_SysUser;
class TDM_Thread;
class Tdm_Common;
class Tdm_SvrReduData;
class TdmSystemWin;
class TfrmMDIMain;
class UploadModules;
struct DeskServices;
struct ShellServices;

// What the shell and its desk reach of the modules start-up makes after the
// dispatcher, because those declare their screens on it: the member
// reminders, the SMS queue, the client-access notices and the settings
// form's neighbours. Each call goes to its module while it lives; before it
// is made and once it is gone, counts are zero and screens stay shut, as a
// desk without the module showed.
class ShellLateNeighbours : public IMemberReminderScreens,
                            public ISMSSendQueueScreens,
                            public IClientAccess,
                            public RuntimeParamServices
{
public:
    ShellLateNeighbours(const std::unique_ptr<MemberModules> &members,
                        const std::unique_ptr<SMSSendModules> &smsSending,
                        const std::unique_ptr<ClientAccessModules> &clientAccess,
                        const std::unique_ptr<ProgramSettingsNeighbours> &settings)
        : m_members(members), m_smsSending(smsSending), m_clientAccess(clientAccess), m_settings(settings)
    {
    }

    // --- IMemberReminderScreens ---
    void ShowMemberRemindList(int mode, const QDateTime &at, QWidget *parent) override;
    void ShowBalanceRemind(int kind, QWidget *parent) override;
    void ShowNoSaleRemind(QWidget *parent) override;
    void ShowMemberRankinglist(QWidget *parent) override;
    void ShowMemberByCredit(QWidget *parent) override;
    // --- ISMSSendQueueScreens ---
    void ShowNeedSMSSendQueue(QWidget *parent) override;
    int UnsentSMSCount() override;
    void ArmSMSAutoShow() override;
    void ShowSMSDialog(QWidget *parent) override;
    // --- IClientAccess ---
    int ClientAccessState() override;
    int ClientMessageCount() override;
    bool NoticesShowing() override;
    void ShowNotices(int left, int top) override;
    void HideNotices() override;
    // --- RuntimeParamServices ---
    QList<ISettingsContribution *> SettingContributions() override;
    QStringList PriceCategories() override;
    void SetCallTimeoutSec(int seconds) override;
    void SetCanSelfStopWait(bool on) override;
    void UpdateServiceCorrData(const QString &name, const QString &value) override;
    void SetBackCalcUploadItemTurnover(bool on) override;
    void SetInOutDayAutoUpload(bool on) override;
    void SetAmountDiffNotValueMode(int mode) override;
    void ReloadPrintSettings() override;
    void ShowSaleSMSContentEditor(QWidget *parent) override;
    void ShowProtectPassword(QWidget *parent) override;
    void ShowVisualCardPrintFormats(QWidget *parent, int printCategory) override;
    void ShowVisualCardOptions(QWidget *parent, int device) override;
    void CloseMainWindow() override;

private:
    IMemberReminderScreens *reminders() const;
    IClientAccess *access() const;

    const std::unique_ptr<MemberModules> &m_members;
    const std::unique_ptr<SMSSendModules> &m_smsSending;
    const std::unique_ptr<ClientAccessModules> &m_clientAccess;
    const std::unique_ptr<ProgramSettingsNeighbours> &m_settings;
};

// The shell of a run: its background workers with the desk's reminder
// counts, the desk's and the forms' services, the session and closing
// neighbours, the dispatcher with every folder's function numbers, the
// common commands and the main window, over the system, common, upgrade,
// web, rights, users and fingerprint modules start-up built before it. The
// modules made after it are named here by their owners' slots, so a shell
// without one does not compile.
class ShellModules
{
public:
    struct Neighbours
    {
        TDMSys &sys;
        Tdm_Common &common;
        TDMSysUpgrade &upgrade;
        TDMSysWeb &web;
        TDMBasicDataPurview &purview;
        TDM_Model_SysUser &sysUser;
        FingerprintModules &fingerprint;
        // The remote module's generic call, which the online query asks its
        // token with.
        ICommonRemoteCall &remoteCall;
        // Made after the dispatcher, on which they declare their screens.
        const std::unique_ptr<Tdm_SvrReduData> &mirror;
        const std::unique_ptr<MemberModules> &members;
        const std::unique_ptr<UploadModules> &uploads;
        const std::unique_ptr<CardModules> &cards;
        const std::unique_ptr<SMSSendModules> &smsSending;
        const std::unique_ptr<ClientAccessModules> &clientAccess;
        const std::unique_ptr<ProgramSettingsNeighbours> &settings;
    };
    explicit ShellModules(const Neighbours &n);
    // The main window first, then the dispatcher and the common commands.
    ~ShellModules();
    ShellModules(const ShellModules &) = delete;
    ShellModules &operator=(const ShellModules &) = delete;

    TDM_Thread &thread() { return *m_thread; }
    DeskServices &desk() { return *m_desk; }
    ShellServices &services() { return *m_services; }
    TdmSystemWin &systemWin() { return *m_systemWin; }
    CommonUiFunctions &commonFunctions() { return *m_commonFunctions; }
    ShellNeighbours &neighbours() { return *m_neighbours; }
    // Empty until CreateMainWindow and once the window has gone.
    const std::unique_ptr<TfrmMDIMain> &mainWindow() const { return m_mainWindow; }

    // The main window (and its fingerprint control when the machine uses one).
    void CreateMainWindow();
    // The main window goes first when the program ends.
    void CloseMainWindow();
    // The workers end before the modules their jobs read and refresh (the
    // member service, the stock's day movement, the web module); the rest
    // of the shell stays until the modules made after it have gone.
    void FreeWorkers();

private:
    Neighbours m_n;
    std::unique_ptr<TfrmMDIMain> m_mainWindow;
    std::unique_ptr<ShellLateNeighbours> m_late;
    std::unique_ptr<ShellNeighbours> m_neighbours;
    std::unique_ptr<DeskReminderCounts> m_counts;
    std::unique_ptr<TDM_Thread> m_thread;
    std::unique_ptr<DeskServices> m_desk;
    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<TdmSystemWin> m_systemWin;
    std::unique_ptr<CommonUiFunctions> m_commonFunctions;
};

} // namespace quellix
