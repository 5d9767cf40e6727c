#pragma once

#include "shell/settings/RuntimeParamServices.h"

#include <memory>

namespace quellix {

class BackCalcModules;
class ClientAccessModules;
class DeviceModules;
class StockModules;
struct SettingContributions;
class TDMBillPrint;
class TDMSys;
class TDM_Employee;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class TfrmMDIMain;

// The settings form's neighbours over the modules start-up built before it:
// the folders' setting rows, the price categories, the remote module's
// options, the back-calculation's and the stock's flags, the print
// settings and the dialogs of the client access and the visual-card
// printer. The main window comes after it and is closed only while it is up.
class ProgramSettingsNeighbours : public RuntimeParamServices
{
public:
    struct Modules
    {
        quellix::SettingContributions &rows;
        TDMSys &sys;
        Tdm_Common &common;
        Tdm_DAO &dao;
        Tdm_RemoteSvr &remote;
        BackCalcModules &backCalc;
        TDM_Employee &employee;
        StockModules &stock;
        TDMBillPrint &billPrint;
        ClientAccessModules &clientAccess;
        DeviceModules &devices;
        const std::unique_ptr<TfrmMDIMain> &mainWindow;
    };
    explicit ProgramSettingsNeighbours(const Modules &modules) : m(modules) {}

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
    Modules m;
};

} // namespace quellix
