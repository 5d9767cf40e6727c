#pragma once

#include "core/sys/OwnerLockFile.h"

#include <QString>
#include <QStringList>

namespace quellix {

// Who runs a settlement or a void: this program, as a name that another
// workstation sharing the shop file can check for life (its mark beside the
// journal, OwnerLockFile).
class SettleRunOwner
{
public:
    using Life = OwnerLockFile::Life;
    static constexpr Life Alive = OwnerLockFile::Alive;
    static constexpr Life Gone = OwnerLockFile::Gone;
    // A run of an earlier version (no owner written), or one whose mark
    // somebody removed: its program may still run.
    static constexpr Life Unknown = OwnerLockFile::Unknown;

    static QString ownName(const QString &folder)
    {
        return OwnerLockFile::ownName(folder, prefix(), QStringLiteral("结算日志的工作站标记无法建立：%1"));
    }
    static Life life(const QString &folder, const QString &name) { return OwnerLockFile::life(folder, prefix(), name); }
    // A run's mark stays until its run is taken.
    static void sweep(const QString &folder, const std::function<bool(const QString &)> &named)
    {
        OwnerLockFile::sweep(folder, prefix(), named);
    }

private:
    static QString prefix() { return QStringLiteral("SaleSettleJournal-"); }
};

} // namespace quellix
