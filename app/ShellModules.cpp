/*
 * Builds the shell's objects in dependency order, and forwards calls from the desk and the forms
 * to modules that may not exist yet. ShellLateNeighbours keeps references to the owners'
 * unique_ptr slots and tests the slot on each call, so it can be handed out before the slots are
 * filled. The ShellModules constructor makes the workers, the service bundles and the dispatcher,
 * then registers the program's functions. CreateMainWindow is a separate, later step, because the
 * window needs the finished dispatcher and services. Closing runs the other way, with the window
 * leaving before the dispatcher.
 */
#include "ShellModules.h"

#include "ClientAccessModules.h"
#include "DeskReminderCounts.h"
#include "FingerprintModules.h"
#include "MemberModules.h"
#include "SMSSendModules.h"
#include "ProgramFunctions.h"
#include "ProgramSettingsNeighbours.h"
#include "ShellNeighbours.h"

#include "core/commonui/CommonUiFunctions.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"
#include "devices/Tdm_Enroll.h"
#include "shell/ShellServices.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmMDIMain.h"
#include "shell/desk/DeskServices.h"
#include "shell/desk/TDM_Thread.h"

namespace quellix {

// ---- the neighbours made after the dispatcher ---------------------------------

IMemberReminderScreens *ShellLateNeighbours::reminders() const
{
    // m_members refers to the owner's slot and is no copy of its pointer, so a module made or
    // freed later is noticed at the next call. Ask again for each call and don't keep the returned
    // pointer, which dies with the module.
    return m_members ? &m_members->reminderScreens() : nullptr;
}

// The same test on the client-access slot; the five client-access calls below go through it and
// treat null as no exchange.
IClientAccess *ShellLateNeighbours::access() const { return m_clientAccess ? &m_clientAccess->face() : nullptr; }

void ShellLateNeighbours::ShowMemberRemindList(int mode, const QDateTime &at, QWidget *parent)
{
    // An empty slot makes this a silent no-op: the caller gets no sign that no screen opened. The
    // other reminder screens below behave alike.
    if (IMemberReminderScreens *r = reminders())
        r->ShowMemberRemindList(mode, at, parent);
}

void ShellLateNeighbours::ShowBalanceRemind(int kind, QWidget *parent)
{
    if (IMemberReminderScreens *r = reminders())
        r->ShowBalanceRemind(kind, parent);
}

void ShellLateNeighbours::ShowNoSaleRemind(QWidget *parent)
{
    if (IMemberReminderScreens *r = reminders())
        r->ShowNoSaleRemind(parent);
}

void ShellLateNeighbours::ShowMemberRankinglist(QWidget *parent)
{
    if (IMemberReminderScreens *r = reminders())
        r->ShowMemberRankinglist(parent);
}

void ShellLateNeighbours::ShowMemberByCredit(QWidget *parent)
{
    if (IMemberReminderScreens *r = reminders())
        r->ShowMemberByCredit(parent);
}

void ShellLateNeighbours::ShowNeedSMSSendQueue(QWidget *parent)
{
    if (m_smsSending)
        m_smsSending->ShowNeedSMSSendQueue(parent);
}

// With three messages unsent the module's 3 is passed on; with an empty slot the answer is 0,
// which a caller can't tell from an empty queue.
int ShellLateNeighbours::UnsentSMSCount() { return m_smsSending ? m_smsSending->UnsentSMSCount() : 0; }

void ShellLateNeighbours::ArmSMSAutoShow()
{
    // Arming isn't remembered here: a call made while the slot is empty is lost and has to be
    // repeated once the module exists.
    if (m_smsSending)
        m_smsSending->ArmSMSAutoShow();
}

void ShellLateNeighbours::ShowSMSDialog(QWidget *parent)
{
    if (m_smsSending)
        m_smsSending->ShowSMSDialog(parent);
}

// Not finished while there is no exchange: the log-in waits its usual time.
int ShellLateNeighbours::ClientAccessState()
{
    IClientAccess *a = access();
    return a ? a->ClientAccessState() : 0;
}

int ShellLateNeighbours::ClientMessageCount()
{
    IClientAccess *a = access();
    return a ? a->ClientMessageCount() : 0;
}

bool ShellLateNeighbours::NoticesShowing()
{
    IClientAccess *a = access();
    // The && stops at a null pointer, so without an exchange the answer is false and the module is
    // never touched.
    return a && a->NoticesShowing();
}

void ShellLateNeighbours::ShowNotices(int left, int top)
{
    if (IClientAccess *a = access())
        a->ShowNotices(left, top);
}

void ShellLateNeighbours::HideNotices()
{
    if (IClientAccess *a = access())
        a->HideNotices();
}

// The settings form opens only from the dispatcher, once start-up has made
// its neighbours; what it asks while they are missing changes nothing.
QList<ISettingsContribution *> ShellLateNeighbours::SettingContributions()
{
    return m_settings ? m_settings->SettingContributions() : QList<ISettingsContribution *>();
}

QStringList ShellLateNeighbours::PriceCategories() { return m_settings ? m_settings->PriceCategories() : QStringList(); }

void ShellLateNeighbours::SetCallTimeoutSec(int seconds)
{
    // The value is passed on and not stored. SetCallTimeoutSec(30) on an empty slot leaves nothing
    // behind that would apply the 30 later; the same goes for the other setters below.
    if (m_settings)
        m_settings->SetCallTimeoutSec(seconds);
}

void ShellLateNeighbours::SetCanSelfStopWait(bool on)
{
    if (m_settings)
        m_settings->SetCanSelfStopWait(on);
}

void ShellLateNeighbours::UpdateServiceCorrData(const QString &name, const QString &value)
{
    if (m_settings)
        m_settings->UpdateServiceCorrData(name, value);
}

void ShellLateNeighbours::SetBackCalcUploadItemTurnover(bool on)
{
    if (m_settings)
        m_settings->SetBackCalcUploadItemTurnover(on);
}

void ShellLateNeighbours::SetInOutDayAutoUpload(bool on)
{
    if (m_settings)
        m_settings->SetInOutDayAutoUpload(on);
}

void ShellLateNeighbours::SetAmountDiffNotValueMode(int mode)
{
    if (m_settings)
        m_settings->SetAmountDiffNotValueMode(mode);
}

void ShellLateNeighbours::ReloadPrintSettings()
{
    if (m_settings)
        m_settings->ReloadPrintSettings();
}

void ShellLateNeighbours::ShowSaleSMSContentEditor(QWidget *parent)
{
    if (m_settings)
        m_settings->ShowSaleSMSContentEditor(parent);
}

void ShellLateNeighbours::ShowProtectPassword(QWidget *parent)
{
    if (m_settings)
        m_settings->ShowProtectPassword(parent);
}

void ShellLateNeighbours::ShowVisualCardPrintFormats(QWidget *parent, int printCategory)
{
    if (m_settings)
        m_settings->ShowVisualCardPrintFormats(parent, printCategory);
}

void ShellLateNeighbours::ShowVisualCardOptions(QWidget *parent, int device)
{
    if (m_settings)
        m_settings->ShowVisualCardOptions(parent, device);
}

void ShellLateNeighbours::CloseMainWindow()
{
    // This goes to the settings form's neighbours, not straight to ShellModules::CloseMainWindow,
    // and does nothing while their slot is empty.
    if (m_settings)
        m_settings->CloseMainWindow();
}

// ---- the shell ------------------------------------------------------------------

ShellModules::ShellModules(const Neighbours &n) : m_n(n)
{
    // The worker's lambdas below capture this pointer by value. Capturing n by reference would
    // leave them with a dangling parameter once the constructor returns, while the system module
    // itself lives on outside.
    TDMSys *s = &n.sys;
    // What the desk and the forms reach of the modules made after the shell.
    m_late = std::make_unique<ShellLateNeighbours>(n.members, n.smsSending, n.clientAccess, n.settings);
    // The session and closing neighbours, and the desk's shop QR code.
    m_neighbours = std::make_unique<ShellNeighbours>(
        ShellNeighbours::Modules{n.sys, n.upgrade, n.web, *this, n.mirror, n.members, n.uploads, n.cards});
    // The shell's workers: desk counts, client access and the shop's QR
    // code, each on its own connection; they start with the rest at the end.
    m_counts = std::make_unique<DeskReminderCounts>(n.sys, n.members);
    // The counts and the neighbours are dereferenced here, so both must be made first. They are
    // also declared before m_thread, so that on destruction the worker goes before them. The
    // worker gets the connection's settings, not the connection itself, and reaches the clock and
    // the log through the two lambdas.
    m_thread = std::make_unique<TDM_Thread>(s->ADOConnSQL().settings(), s->DBLock(), *m_counts, *m_neighbours,
                                            [s] { return s->GetNow(); }, [s](const QString &text) { s->WriteLog(text); });
    // One ShellLateNeighbours object fills three of the roles, each through a different base
    // interface. The QR code comes from the session neighbours, which are made with the shell.
    m_desk = std::make_unique<DeskServices>(DeskServices{
        .members = *m_late, .sms = *m_late, .clientAccess = *m_late, .shopQRCode = *m_neighbours});
    // The bundle refers to the worker and the desk, so it can only be made after both. A new field
    // that names another member of this class needs that member made above this point.
    m_services = std::make_unique<ShellServices>(ShellServices{.sys = n.sys,
                                                               .purview = n.purview,
                                                               .sysUser = n.sysUser,
                                                               .fingerprint = n.fingerprint.enroll(),
                                                               .common = n.common,
                                                               .upgrade = n.upgrade,
                                                               .settings = *m_late,
                                                               .thread = *m_thread,
                                                               .desk = *m_desk,
                                                               .userEnrollment = n.fingerprint.userEnrollment(),
                                                               .clientAccess = *m_late,
                                                               .session = *m_neighbours,
                                                               .closing = *m_neighbours});
    // The dispatcher takes the finished service bundle, and the registration below needs both the
    // dispatcher and the common commands, so these steps can't be swapped.
    m_systemWin = std::make_unique<TdmSystemWin>(n.sys, n.purview, *m_services);
    m_commonFunctions = std::make_unique<CommonUiFunctions>(n.sys, n.common, &n.upgrade);
    // Each folder declares its function numbers and their openers.
    ProgramFunctions::Register(*m_systemWin, n.sys, *m_services, *m_commonFunctions, n.remoteCall);
}

ShellModules::~ShellModules()
{
    // m_mainWindow is declared first among the owned members, so the implicit destruction would
    // free it last, after the dispatcher and services it was built on. Resetting it here puts it
    // first.
    CloseMainWindow();
    // Reverse declaration order would free the common commands before the dispatcher, though the
    // registration was given both. The explicit resets keep the commands alive until the
    // dispatcher has gone.
    m_systemWin.reset();
    m_commonFunctions.reset();
}

void ShellModules::CreateMainWindow()
{
    // 16. The main window.
    m_mainWindow = std::make_unique<TfrmMDIMain>(m_n.sys, *m_systemWin, *m_services);
    // 21. Fingerprints, when switched on for this machine.
    if (m_n.sys.GetEnrollEnabled()) {
        // The control is created in the window before the reader is attached to that window.
        // AttachReader gets a plain pointer; ownership stays with m_mainWindow.
        m_mainWindow->CreateFingerprintControl();
        m_n.fingerprint.AttachReader(m_mainWindow.get());
    }
}

// Resetting an empty pointer does nothing, so closing the window early and again from the
// destructor is harmless.
void ShellModules::CloseMainWindow() { m_mainWindow.reset(); }

// Afterwards m_thread is null while the service bundle still exists, so neither thread() nor the
// bundle's thread may be used from here on.
void ShellModules::FreeWorkers() { m_thread.reset(); }

} // namespace quellix
