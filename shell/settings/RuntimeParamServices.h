#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace quellix {

class ISettingsContribution;

// What the settings form reaches in other folders, which the shell does not
// compile against: the rows each folder contributes, the price categories of
// the data access object, the effects of a save that do not wait for a
// restart, and the dialogs behind the form's buttons. Start-up implements
// it over the program's modules; the shell's services hold it by reference.
class RuntimeParamServices
{
public:
    virtual ~RuntimeParamServices() = default;

    // ---- the rows
    // Every folder's rows, each at its place on its page.
    virtual QList<ISettingsContribution *> SettingContributions() = 0;
    // The names of the ten item price categories, category 1 first.
    virtual QStringList PriceCategories() = 0;

    // ---- the effects of a save
    // The remote client's wait limit and whether the user may stop waiting.
    virtual void SetCallTimeoutSec(int seconds) = 0;
    virtual void SetCanSelfStopWait(bool on) = 0;
    // Sends one value of the shop's data to the server (in the background).
    virtual void UpdateServiceCorrData(const QString &name, const QString &value) = 0;
    // The back-calculation's flag for uploading the employees' item turnover;
    // the employee module reads its rows again.
    virtual void SetBackCalcUploadItemTurnover(bool on) = 0;
    // The stock modules' copies of rows 412 (the daily movement upload) and
    // 413 (a difference of 0 at a stock-taking audit).
    virtual void SetInOutDayAutoUpload(bool on) = 0;
    virtual void SetAmountDiffNotValueMode(int mode) = 0;
    // The printing service reads the receipt rows again, so the next receipt
    // follows the page "打印" at once.
    virtual void ReloadPrintSettings() = 0;

    // ---- the dialogs of the buttons
    // The editor of the after-settlement SMS template.
    virtual void ShowSaleSMSContentEditor(QWidget *parent) = 0;
    // The online-protection password screen.
    virtual void ShowProtectPassword(QWidget *parent) = 0;
    // The visual-card print formats of a print category, and a device's options.
    virtual void ShowVisualCardPrintFormats(QWidget *parent, int printCategory) = 0;
    virtual void ShowVisualCardOptions(QWidget *parent, int device) = 0;
    // Closes the main window without its close question (ends the program).
    virtual void CloseMainWindow() = 0;
};

} // namespace quellix
