/*
 * Passes what the settings form asks for on to the modules that are already running. The object
 * holds nothing but m, a struct of references copied in by the constructor, so the modules behind
 * it must outlive it. Most calls are a single forward through m; two do more: the item-turnover
 * flag also makes the employee module reread its settings, and the SMS editor gets callbacks that
 * read and write the system profile.
 */
#include "ProgramSettingsNeighbours.h"
#include "BackCalcModules.h"
#include "SettingContributions.h"

#include "MessagingModules.h"
#include "StockModules.h"
#include "ClientAccessModules.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/ProfileSetting.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "devices/TDM_VisualCard.h"
#include "DeviceModules.h"
#include "messaging/ui/TfrmSaleSMSContentEdit.h"
#include "remote/Tdm_OnlineBuy.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/Tfm_OnlineProtectPwdCheckChange.h"
#include "reports/Tdm_BackCalc.h"
#include "sale/SaleSettings.h"
#include "sale/print/TDMBillPrint.h"
#include "shell/TfrmMDIMain.h"
#include "staff/TDM_Employee.h"
#include "stock/TDM_Material_InOut_Category_Day.h"
#include "stock/TDM_Material_TakeStock.h"

namespace quellix {

QList<ISettingsContribution *> ProgramSettingsNeighbours::SettingContributions() { return m.rows.All(); }

QStringList ProgramSettingsNeighbours::PriceCategories()
{
    // The DAO fills the pick list and the form receives just its texts.
    PickList list;
    m.dao.GetPriceCategoryList(list);
    return list.texts();
}

void ProgramSettingsNeighbours::SetCallTimeoutSec(int seconds)
{
    m.remote.SetCallTimeoutSec(seconds);
}

void ProgramSettingsNeighbours::SetCanSelfStopWait(bool on)
{
    m.remote.SetCanSelfStopWait(on);
}

void ProgramSettingsNeighbours::UpdateServiceCorrData(const QString &name, const QString &value)
{
    m.remote.UpdateServiceCorrData(name, value);
}

void ProgramSettingsNeighbours::SetBackCalcUploadItemTurnover(bool on)
{
    // The reload below runs whether the flag goes on or off, so this call can't be skipped when
    // the flag is unchanged without leaving the employee module on its old values.
    m.backCalc.backCalc().SetUploadEmployeeItemTurnover(on);
    // The form writes the employee rows itself; what the employee module
    // keeps is read again whenever the form saves.
    m.employee.LoadSettings();
}

void ProgramSettingsNeighbours::SetInOutDayAutoUpload(bool on)
{
    // The day-movement module takes the main connection together with the flag.
    m.stock.dayMovement().SetAutoUpload(m.sys.ADOConnSQL(), on);
}

void ProgramSettingsNeighbours::SetAmountDiffNotValueMode(int mode)
{
    m.stock.takeStock().SetAmountDiffNotValueMode(mode);
}

void ProgramSettingsNeighbours::ReloadPrintSettings()
{
    m.billPrint.LoadSettings();
}

// The checkout SMS template, kept in row 207, once the messaging modules run.
void ProgramSettingsNeighbours::ShowSaleSMSContentEditor(QWidget *parent)
{
    // The callbacks capture this pointer by value, not the neighbours object, so they depend on
    // the system module alone.
    TDMSys *s = &m.sys;
    TfrmSaleSMSContentEdit::Store store;
    store.Load = [s] {
        const QString text = ProfileSettings::ReadText(s->SystemProfile(), SaleSettings::AfterAccountSMS_SendContent);
        // An empty stored text counts as no template: saving an empty text makes the next load
        // show the default content.
        return text.isEmpty() ? TfrmSaleSMSContentEdit::DefaultContent() : text;
    };
    store.Save = [s](const QString &text) {
        ProfileSettings::WriteText(s->SystemProfile(), SaleSettings::AfterAccountSMS_SendContent, text);
    };
    TfrmSaleSMSContentEdit::ShowSaleSMSContentEdit(store, parent);
}

void ProgramSettingsNeighbours::ShowProtectPassword(QWidget *parent)
{
    Tfm_OnlineProtectPwdCheckChange::ShowOnlineProtectPwd(m.clientAccess.onlineBuy(), m.common, parent);
}

// The visual-card buttons go to the printer's own dialogs.
void ProgramSettingsNeighbours::ShowVisualCardPrintFormats(QWidget *parent, int printCategory)
{
    Q_UNUSED(parent);
    m.devices.visualCard().ShowPrintFmtSetting(printCategory);
}

void ProgramSettingsNeighbours::ShowVisualCardOptions(QWidget *parent, int device)
{
    Q_UNUSED(parent);
    m.devices.visualCard().ShowOptions(device);
}

void ProgramSettingsNeighbours::CloseMainWindow()
{
    // mainWindow refers to the owner's unique_ptr, so it is looked up at the time of the call;
    // before the window exists this does nothing.
    if (m.mainWindow)
        m.mainWindow->CloseWithoutQuery();
}

} // namespace quellix
