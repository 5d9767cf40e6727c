/*
 * Ties the fixed file prefix of the settlement journal to the OwnerLockFile routines, so naming,
 * sweeping and life checks of the marks all look at the same files in a folder.
 */
#include "SettleRunOwner.h"

#include "core/sys/OwnerLockFile.h"

namespace quellix {

namespace {

const QString &prefix()
{
    static const QString p = QStringLiteral("SaleSettleJournal-");
    return p;
}

} // namespace

QString SettleRunOwner::ownName(const QString &folder)
{
    return OwnerLockFile::ownName(folder, prefix(), QStringLiteral("结算日志的工作站标记无法建立：%1"));
}

void SettleRunOwner::sweep(const QString &folder)
{
    OwnerLockFile::sweep(folder, prefix());
}

bool SettleRunOwner::alive(const QString &folder, const QString &name)
{
    return OwnerLockFile::alive(folder, prefix(), name);
}

} // namespace quellix
