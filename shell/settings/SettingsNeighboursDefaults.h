#pragma once

#include "RuntimeParamServices.h"

namespace quellix {

// What the settings form meets where a neighbour module was not created (a
// form opened by a test, or a module start-up has already let go of): no
// contributed rows, no price category names, the effects of a save do
// nothing, and the buttons' dialogs answer "功能尚未提供". Start-up's own
// implementation falls back on these.
class SettingsNeighboursDefaults : public RuntimeParamServices
{
public:
    QList<ISettingsContribution *> SettingContributions() override { return {}; }
    QStringList PriceCategories() override { return {}; }
    void SetCallTimeoutSec(int) override {}
    void SetCanSelfStopWait(bool) override {}
    void UpdateServiceCorrData(const QString &, const QString &) override {}
    // The back-calculation reads row 119 itself when it starts.
    void SetBackCalcUploadItemTurnover(bool) override {}
    void SetInOutDayAutoUpload(bool) override {}
    void SetAmountDiffNotValueMode(int) override {}
    void ReloadPrintSettings() override {}
    void ShowSaleSMSContentEditor(QWidget *parent) override;
    void ShowProtectPassword(QWidget *parent) override;
    void ShowVisualCardPrintFormats(QWidget *parent, int printCategory) override;
    void ShowVisualCardOptions(QWidget *parent, int device) override;
    void CloseMainWindow() override {}
};

} // namespace quellix
