/*
 * Stands in for what the shell needs from outside itself, so that its forms and services run
 * without a reader, a server or the other modules. One neighbours object plays nine interfaces at
 * once: its calls do nothing or answer a fixed value, except where a test sets a hook or a flag.
 * ShellStandIns joins it and the fake reader to real rights, user, upgrade and thread modules over
 * the caller's TDMSys, and offers the result as services. ShellHome uses the same two fakes but
 * builds its ShellServices itself.
 */
#pragma once

#include "core/common/TDMSysUpgrade.h"
#include "core/gui/IClientAccess.h"
#include "core/gui/IMemberReminderScreens.h"
#include "core/gui/ISMSSendQueueScreens.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"
#include "platform/FingerprintReader.h"
#include "shell/IShellClosingNeighbours.h"
#include "shell/IShellSessionNeighbours.h"
#include "shell/ShellServices.h"
#include "shell/TDMBasicDataPurview.h"
#include "shell/TDM_Model_SysUser.h"
#include "shell/desk/DeskServices.h"
#include "shell/desk/IDeskReminderCounts.h"
#include "shell/desk/IShopQRCode.h"
#include "shell/desk/IUserEnrollment.h"
#include "shell/desk/TDM_Thread.h"
#include "shell/settings/RuntimeParamServices.h"

#include <QList>

#include <functional>

namespace quellix::test {

// A fingerprint reader the tests trigger by hand.
class FakeFingerprint : public FingerprintReader
{
public:
    // Asked anew at each call, so a test can plug the reader in midway. ShellHome's system prompts
    // answer from it too, which keeps both views of the driver the same.
    bool HasDriver() const override { return ready; }
    void BeginSearch(int type) override { searchType = type; }
    // Just the owner is kept; searchType still holds what the last BeginSearch was given.
    void BeginVerify(int type, int owner) override { verifyOwner = owner; (void)type; }
    // Leaves searchType and verifyOwner as they were, so a test can still read them after a form
    // has cancelled.
    void Cancel() override {}
    bool ready = false;
    int searchType = 0;
    int verifyOwner = 0;
};

// The other folders' modules as the shell's tests stand them in: each
// does nothing unless a test scripts it; the queue runs are noted. The
// client access has not finished, holds no message and shows no notice;
// the desk's counts are all zero, with no limits set.
struct ScriptedShellNeighbours : IShellSessionNeighbours,
                                 IShellClosingNeighbours,
                                 IShopQRCode,
                                 RuntimeParamServices,
                                 IClientAccess,
                                 IUserEnrollment,
                                 IMemberReminderScreens,
                                 ISMSSendQueueScreens,
                                 IDeskReminderCounts
{
    // The modes given to RunQueueNow, in call order and with repeats: runs with 1, 1 and 2 leave
    // {1, 1, 2}. ShellHome binds a reference to this list.
    QList<int> queueRuns;
    bool upgraderBusy = false;
    // These hooks start empty, and calling an empty std::function throws, so each override tests
    // its hook first. A test that sets none gets a call without effect.
    std::function<void()> promptIntegrateSync;
    std::function<void(int, QWidget *)> changeCardPassword;
    std::function<void(QWidget *)> manualUpload;

    void SetCardResultRight(bool) override {}
    void PromptIntegrateSync() override { if (promptIntegrateSync) promptIntegrateSync(); }
    void AskServiceChargeDeduct() override {}
    void ShowOperationWizard() override {}
    void SetMainFormActive(bool) override {}
    void ChangeCardPassword(int cardId, QWidget *parent) override
    {
        if (changeCardPassword)
            changeCardPassword(cardId, parent);
    }
    // Reads the flag at each call, so a test can turn the upgrader busy or idle while a form is
    // open.
    bool UpgraderBusy() override { return upgraderBusy; }
    void RunQueueNow(int mode) override { queueRuns << mode; }
    void ShowManualUpload(QWidget *parent) override { if (manualUpload) manualUpload(parent); }
    void FetchShopQRCode() override {}
    QByteArray ShopQRCode() override { return {}; }

    // With no contributions the settings form gets nothing to add from other modules.
    QList<ISettingsContribution *> SettingContributions() override { return {}; }
    QStringList PriceCategories() override { return {}; }
    void SetCallTimeoutSec(int) override {}
    void SetCanSelfStopWait(bool) override {}
    void UpdateServiceCorrData(const QString &, const QString &) override {}
    void SetBackCalcUploadItemTurnover(bool) override {}
    void SetInOutDayAutoUpload(bool) override {}
    void SetAmountDiffNotValueMode(int) override {}
    void ReloadPrintSettings() override {}
    void ShowSaleSMSContentEditor(QWidget *) override {}
    void ShowProtectPassword(QWidget *) override {}
    void ShowVisualCardPrintFormats(QWidget *, int) override {}
    void ShowVisualCardOptions(QWidget *, int) override {}
    void CloseMainWindow() override {}

    int ClientAccessState() override { return 0; }
    int ClientMessageCount() override { return 0; }
    bool NoticesShowing() override { return false; }
    void ShowNotices(int, int) override {}
    void HideNotices() override {}

    void BeginEnrollSession(int) override {}
    void AddPendingEnroll(int) override {}
    void RemovePendingEnroll(int) override {}
    void EndEnrollSession() override {}
    void AssignEnroll(int, int, int) override {}
    int CaptureEnroll(int, int, QWidget *) override { return 0; }

    void ShowMemberRemindList(int, const QDateTime &, QWidget *) override {}
    void ShowBalanceRemind(int, QWidget *) override {}
    void ShowNoSaleRemind(QWidget *) override {}
    void ShowMemberRankinglist(QWidget *) override {}
    void ShowMemberByCredit(QWidget *) override {}

    void ShowNeedSMSSendQueue(QWidget *) override {}
    int UnsentSMSCount() override { return 0; }
    void ArmSMSAutoShow() override {}
    void ShowSMSDialog(QWidget *) override {}

    int BirthdayMemberCount(DbConnection &) override { return 0; }
    int TodayRemindCount(DbConnection &) override { return 0; }
    // The limits passed in are ignored: the count stays 0 even when a caller gives a balance that
    // real cards would fall below.
    int LowBalanceCardCount(DbConnection &, int, double) override { return 0; }
    int NoSaleMemberCount(DbConnection &) override { return 0; }
    int CreditMemberCount(DbConnection &) override { return 0; }
    double RemindMinBalance() override { return -1; }
    int RemindMinTime() override { return -1; }
    int CountBelowAlert(DbConnection &) override { return 0; }
};

// The shell's services over a test's own system and common modules, every
// other neighbour stood in, for tests of other folders that open a shell
// form (a password prompt) over their own modules.
struct ShellStandIns
{
    // The home must end in a slash, as its folders are joined by plain concatenation: "/t/h/"
    // gives "/t/h/install", but "/t/h" gives "/t/hinstall". The lambdas capture the caller's sys
    // by reference, so sys, like common, has to outlive this object. Designated initialisers must
    // keep the order in which ShellServices declares its fields.
    ShellStandIns(TDMSys &sys, Tdm_Common &common, const QString &home)
        : purview(sys), sysUser(sys.ADOConnSQL()),
          upgrade(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("http://127.0.0.1:1"), QStringLiteral("1.0.0.1"),
                  home + QStringLiteral("install"), home + QStringLiteral("rollback")),
          thread(sys.ADOConnSQL().settings(), sys.DBLock(), neighbours, neighbours, [&sys] { return sys.GetNow(); },
                 [&sys](const QString &text) { sys.WriteLog(text); }),
          desk{neighbours, neighbours, neighbours, neighbours},
          services{.sys = sys,
                   .purview = purview,
                   .sysUser = sysUser,
                   .fingerprint = fingerprint,
                   .common = common,
                   .upgrade = upgrade,
                   .settings = neighbours,
                   .thread = thread,
                   .desk = desk,
                   .userEnrollment = neighbours,
                   .clientAccess = neighbours,
                   .session = neighbours,
                   .closing = neighbours}
    {
    }

    // Members are built in the order declared here, whatever the constructor's list says. The
    // reader and the neighbours come first because thread, desk and services are handed them;
    // destruction runs in reverse, so those three go before what they were given.
    FakeFingerprint fingerprint;
    ScriptedShellNeighbours neighbours;
    TDMBasicDataPurview purview;
    TDM_Model_SysUser sysUser;
    TDMSysUpgrade upgrade;
    TDM_Thread thread;
    DeskServices desk;
    // Declared last, as it draws on the members above. The hooks ShellHome replaces, such as
    // Terminate and LoginFailureWait, keep their defaults here; a test that wants to note a wrong
    // password's wait sets LoginFailureWait on this itself.
    ShellServices services;
};

} // namespace quellix::test
