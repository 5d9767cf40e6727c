/*
 * Decides from the database whether the home still lacks a shop number and, if so, makes a
 * temporary set of modules, asks the set-up questions over it and shuts it down again. The outcome
 * is also left in two process-wide flags, each of which a later caller can take once.
 */
#include "FirstStart.h"

#include "ProgramModules.h"
#include "ShellModules.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDBHelper.h"
#include "core/sys/TDMSys.h"
#include "remote/ShopServerAccount.h"
#include "shell/ShopFirstStart.h"

#include <atomic>

namespace quellix {

namespace {

std::atomic<bool> s_setUpThisRun{false};
std::atomic<bool> s_shopDetailsDue{false};

} // namespace

bool FirstStart::TakeSetUpThisRun()
{
    // Reading and clearing are one atomic step, so two callers cannot both get true.
    return s_setUpThisRun.exchange(false);
}

bool FirstStart::TakeShopDetailsDue()
{
    return s_shopDetailsDue.exchange(false);
}

bool FirstStart::Needed()
{
    DbConnection &db = DbConnection::forCurrentThread(TDBHelper::MainConnectionSettings());
    // A new database has no tables before the upgrade makes them.
    if (db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name='UseCompany'")).toInt() == 0)
        return true;
    // An empty table gives a null maximum, which coalesce turns into 0, so it counts as needing
    // set-up just as a stored 0 does.
    return db.scalar(QStringLiteral("select coalesce(max(intShopID), 0) from UseCompany")).toInt() <= 0;
}

FirstStart::Outcome FirstStart::Run(IStartupProgress *progress, const std::function<void()> &beforeAsking)
{
    s_setUpThisRun = false;
    s_shopDetailsDue = false;
    if (!Needed())
        return Outcome::NotNeeded;
    ProgramModules modules;
    TDMSysOptions options;
    options.progress = progress;
    modules.CreateModules(std::move(options));
    if (beforeAsking)
        beforeAsking();
    bool kept = false;
    {
        // The account works on the modules' connection and secrets; this block ends it before
        // Shutdown.
        ShopServerAccount account(modules.sys->ADOConnSQL(), modules.sys->GetSecrets(), modules.sys->GetConfigFileName());
        kept = ShopFirstStart::Run(*modules.sys, modules.shell->services(), account);
    }
    modules.Shutdown();
    s_setUpThisRun = kept;
    s_shopDetailsDue = kept;
    return kept ? Outcome::SetUp : Outcome::Left;
}

} // namespace quellix
