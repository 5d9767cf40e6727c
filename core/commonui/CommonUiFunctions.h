#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quellix {

class FunctionRegistry;
class ISaleClearing;
class IStockClearing;
class TDMSys;
class TDMSysUpgrade;
class Tdm_Common;

// The common services' own function numbers: 705 the run parameters, 706
// the manual backup, 708 the data initialisation, 712 the compaction, 713 the
// data clearing, 724 the download of a cloud backup and 725 the check of the
// version server for a new release. Start-up makes one and declares its
// numbers with the dispatcher; it lives as long as the dispatcher.
class CommonUiFunctions
{
public:
    // upgrade may be null: 725 then answers "功能尚未提供".
    CommonUiFunctions(TDMSys &sys, Tdm_Common &common, TDMSysUpgrade *upgrade);
    CommonUiFunctions(const CommonUiFunctions &) = delete;
    CommonUiFunctions &operator=(const CommonUiFunctions &) = delete;

    void Register(FunctionRegistry &registry);

    // The manual backup (706): asks where, copies the database there and
    // remembers the folder; false when the user cancelled. Raises
    // "数据备份文件不能为空" and "数据备份失败".
    bool BackupDatabase(QWidget *parent);
    // The compaction (712): reports by message boxes. The checks before and
    // after and the compaction itself run off the window's thread under a
    // wait window that says what runs; a failure says why when that is known.
    void CompactDatabase(QWidget *parent);
    // Each wait window's text as it shows; tests watch it.
    std::function<void(const QString &text)> WaitShown;

    // The save dialog of the manual backup (title, start folder, proposed
    // name, filter, extension): nothing when cancelled. Tests replace it.
    std::function<std::optional<QString>(QWidget *parent, const QString &title, const QString &folder,
                                         const QString &proposedName, const QString &filter,
                                         const QString &suffix)>
        ChooseBackupFile;

    // The sale module's numbering the data clearing continues from; start-up
    // sets it once the module exists (a clearing is refused without it).
    ISaleClearing *SaleClearing = nullptr;
    // The stock module's balances and bill deletion; the same for stock.
    IStockClearing *StockClearing = nullptr;

private:
    bool zippedBackups() const;

    TDMSys &m_sys;
    Tdm_Common &m_common;
    TDMSysUpgrade *m_upgrade;
};

} // namespace quellix
