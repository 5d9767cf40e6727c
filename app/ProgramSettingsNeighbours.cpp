#include "ProgramSettingsNeighbours.h"
#include "BackCalcModules.h"

#include "MessagingModules.h"
#include "ProgramModules.h"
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

QList<ISettingsContribution *> ProgramSettingsNeighbours::SettingContributions() { return m.settingRows.All(); }

QStringList ProgramSettingsNeighbours::PriceCategories()
{
    if (!m.dao)
        return {};
    PickList list;
    m.dao->GetPriceCategoryList(list);
    return list.texts();
}

void ProgramSettingsNeighbours::SetCallTimeoutSec(int seconds)
{
    if (m.remote)
        m.remote->SetCallTimeoutSec(seconds);
}

void ProgramSettingsNeighbours::SetCanSelfStopWait(bool on)
{
    if (m.remote)
        m.remote->SetCanSelfStopWait(on);
}

void ProgramSettingsNeighbours::UpdateServiceCorrData(const QString &name, const QString &value)
{
    if (m.remote)
        m.remote->UpdateServiceCorrData(name, value);
}

void ProgramSettingsNeighbours::SetBackCalcUploadItemTurnover(bool on)
{
    if (m.backCalcModules)
        m.backCalcModules->backCalc().SetUploadEmployeeItemTurnover(on);
    // The form writes the employee rows itself; what the employee module
    // keeps is read again whenever the form saves.
    if (m.employee)
        m.employee->LoadSettings();
}

void ProgramSettingsNeighbours::SetInOutDayAutoUpload(bool on)
{
    if (m.stock && m.sys)
        m.stock->dayMovement().SetAutoUpload(m.sys->ADOConnSQL(), on);
}

void ProgramSettingsNeighbours::SetAmountDiffNotValueMode(int mode)
{
    if (m.stock)
        m.stock->takeStock().SetAmountDiffNotValueMode(mode);
}

void ProgramSettingsNeighbours::ReloadPrintSettings()
{
    if (m.billPrint)
        m.billPrint->LoadSettings();
}

// The checkout SMS template, kept in row 207, once the messaging modules run.
void ProgramSettingsNeighbours::ShowSaleSMSContentEditor(QWidget *parent)
{
    TDMSys *s = m.sys.get();
    TfrmSaleSMSContentEdit::Store store;
    store.Load = [s] {
        const QString text = ProfileSettings::ReadText(s->SystemProfile(), SaleSettings::AfterAccountSMS_SendContent);
        return text.isEmpty() ? TfrmSaleSMSContentEdit::DefaultContent() : text;
    };
    store.Save = [s](const QString &text) {
        ProfileSettings::WriteText(s->SystemProfile(), SaleSettings::AfterAccountSMS_SendContent, text);
    };
    TfrmSaleSMSContentEdit::ShowSaleSMSContentEdit(store, parent);
}

void ProgramSettingsNeighbours::ShowProtectPassword(QWidget *parent)
{
    Tfm_OnlineProtectPwdCheckChange::ShowOnlineProtectPwd(m.clientAccess->onlineBuy(), *m.common, parent);
}

// The visual-card buttons go to the printer's own dialogs.
void ProgramSettingsNeighbours::ShowVisualCardPrintFormats(QWidget *parent, int printCategory)
{
    Q_UNUSED(parent);
    m.devices->visualCard().ShowPrintFmtSetting(printCategory);
}

void ProgramSettingsNeighbours::ShowVisualCardOptions(QWidget *parent, int device)
{
    Q_UNUSED(parent);
    m.devices->visualCard().ShowOptions(device);
}

void ProgramSettingsNeighbours::CloseMainWindow()
{
    if (m.mainWindow)
        m.mainWindow->CloseWithoutQuery();
}

} // namespace quellix
