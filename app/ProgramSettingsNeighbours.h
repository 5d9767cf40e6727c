#pragma once

#include "shell/settings/RuntimeParamServices.h"

namespace quellix {

class ProgramModules;

// The settings form's neighbours over the program's modules, looked up when
// the form calls. The dialogs' modules are required at start-up; the
// effects of a save skip a module already let go of while closing.
class ProgramSettingsNeighbours : public RuntimeParamServices
{
public:
    explicit ProgramSettingsNeighbours(ProgramModules &modules) : m(modules) {}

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
    ProgramModules &m;
};

} // namespace quellix
