#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace quellix {

// What the settings form reaches in modules of other folders that the shell
// does not compile against: the price categories of the data access object,
// the remote client's time-out, stop flag and shop data on the server, the
// back-calculation's upload flag and the dialogs of the SMS, online and
// visual-card modules. Start-up puts each module's routine in its slot; an
// empty slot is a module the form cannot reach.
struct RuntimeParamServices
{
    // The names of the ten item price categories, category 1 first.
    std::function<QStringList()> PriceCategories;
    // The remote client's wait limit and whether the user may stop waiting.
    std::function<void(int seconds)> SetCallTimeoutSec;
    std::function<void(bool on)> SetCanSelfStopWait;
    // Sends one value of the shop's data to the server (in the background).
    std::function<void(const QString &name, const QString &value)> UpdateServiceCorrData;
    // The back-calculation's flag for uploading the employees' item turnover.
    std::function<void(bool on)> SetBackCalcUploadItemTurnover;
    // The stock modules' copies of rows 412 (the daily movement upload) and
    // 413 (a difference of 0 at a stock-taking audit), after a save.
    std::function<void(bool on)> SetInOutDayAutoUpload;
    std::function<void(int mode)> SetAmountDiffNotValueMode;
    // The editor of the after-settlement SMS template.
    std::function<void(QWidget *parent)> ShowSaleSMSContentEditor;
    // The online-protection password screen.
    std::function<void(QWidget *parent)> ShowProtectPassword;
    // The visual-card print formats of a print category, and a device's options.
    std::function<void(QWidget *parent, int printCategory)> ShowVisualCardPrintFormats;
    std::function<void(QWidget *parent, int device)> ShowVisualCardOptions;
    // The printing service reads the receipt rows again after a save, so the
    // next receipt follows the page "打印" at once.
    std::function<void()> ReloadPrintSettings;
    // Closes the main window without its close question (ends the program).
    std::function<void()> CloseMainWindow;
};

} // namespace quellix
