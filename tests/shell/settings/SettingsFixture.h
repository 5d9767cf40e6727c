/*
 * Gives a settings test a program home of its own: a temporary folder holding a copy of the
 * template database and the upgrade script, with the system and common modules running over it.
 * SetUp puts the folder and files in place, starts the modules, then ties the slots of the
 * recorded neighbours to lists in the fixture, so that the effects of a save become entries a test
 * can compare. The row helpers go through the connection of the system module, so they work
 * between SetUp and TearDown. Messages raised meanwhile are collected by a script object and read
 * back as texts.
 */
#pragma once

#include "tests/testmain/UpgradedDatabase.h"
#include "core/common/CommonWiring.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "core/sys/IniFile.h"
#include "core/sys/TDMSys.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TLog.h"
#include "devices/VisualCardSettingRows.h"
#include "members/MemberSettingRows.h"
#include "sale/SaleSettingRows.h"
#include "core/tools/Exceptions.h"
#include "shell/settings/RuntimeParamServices.h"
#include "staff/EmployeeSettingRows.h"
#include "stock/MaterialSettingRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

// The settings form's neighbours as a test records them: the ten price
// categories "价格1".."价格10", every folder's rows, and the effects of a
// save and the dialogs handed to the slots a test sets; a dialog no slot
// was set for answers as a module not yet there would.
struct RecordedNeighbours : RuntimeParamServices
{
    // Not owned: the fixture puts pointers to its own row members here, so the list is good as
    // long as those members live.
    QList<ISettingsContribution *> contributions;
    std::function<void(int)> onCallTimeoutSec;
    std::function<void(bool)> onCanSelfStopWait;
    std::function<void(const QString &, const QString &)> onServiceCorrData;
    std::function<void(bool)> onBackCalcUploadItemTurnover;
    std::function<void()> onReloadPrintSettings;
    std::function<void(QWidget *)> onSaleSMSContentEditor;
    std::function<void()> onCloseMainWindow;

    QList<ISettingsContribution *> SettingContributions() override { return contributions; }
    QStringList PriceCategories() override
    {
        // The index is one below the number in the name: index 0 holds 价格1 and index 9 holds 价格10.
        QStringList names;
        for (int i = 1; i <= 10; ++i)
            names << QStringLiteral("价格%1").arg(i);
        return names;
    }
    // Calling an empty std::function throws std::bad_function_call, so the slot is tested first.
    // An effect without a slot is dropped silently.
    void SetCallTimeoutSec(int seconds) override { if (onCallTimeoutSec) onCallTimeoutSec(seconds); }
    void SetCanSelfStopWait(bool on) override { if (onCanSelfStopWait) onCanSelfStopWait(on); }
    void UpdateServiceCorrData(const QString &name, const QString &value) override
    {
        if (onServiceCorrData)
            onServiceCorrData(name, value);
    }
    void SetBackCalcUploadItemTurnover(bool on) override
    {
        if (onBackCalcUploadItemTurnover)
            onBackCalcUploadItemTurnover(on);
    }
    void ReloadPrintSettings() override { if (onReloadPrintSettings) onReloadPrintSettings(); }
    void ShowSaleSMSContentEditor(QWidget *parent) override
    {
        // A dialog differs from the effects above: with no slot it throws, so a test that opens it
        // unprepared fails loudly instead of passing.
        if (!onSaleSMSContentEditor)
            throw NotYetProvided();
        onSaleSMSContentEditor(parent);
    }
    // These two effects have no slot, so a test cannot observe them here.
    void SetInOutDayAutoUpload(bool) override {}
    void SetAmountDiffNotValueMode(int) override {}
    void ShowProtectPassword(QWidget *) override { throw NotYetProvided(); }
    void ShowVisualCardPrintFormats(QWidget *, int) override { throw NotYetProvided(); }
    void ShowVisualCardOptions(QWidget *, int) override { throw NotYetProvided(); }
    void CloseMainWindow() override { if (onCloseMainWindow) onCloseMainWindow(); }
};

// A fresh home per test over the database the joined upgrade script makes,
// the system and common modules, the settings form's neighbours recorded,
// and messages recorded and answered with their default button.
class SettingsHome : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp early. Googletest then skips the test body but still runs
        // TearDown, which copes because resetting an empty unique_ptr does nothing.
        ASSERT_TRUE(s_template->failure().isEmpty()) << s_template->failure().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        // Ends in a slash so that file paths can be made by appending.
        home = m_dir.path() + QLatin1Char('/');
        ProgramHome::setOverride(m_dir.path());
        QDir().mkpath(home + QStringLiteral("Data"));
        ASSERT_TRUE(s_template->copyTo(home + QStringLiteral("Data/QuellixDB.db")));
        ASSERT_TRUE(QFile::copy(upgradeScriptPath(), home + QStringLiteral("UpgradeDataBase.bas")));
        TDMSysOptions options;
        // A fixed clock and a tick that stands still keep results that depend on time the same
        // from run to run.
        options.localNow = [] { return QDateTime(QDate(2024, 3, 3), QTime(14, 5)); };
        options.tick = [] { return qint64(0); };
        sys = std::make_unique<TDMSys>(options);
        sys->Start();
        common = std::make_unique<Tdm_Common>(sys.get());
        CommonWiring::wireCommonToSys(*sys, *common);
        // The slots record in order of arrival. A service value is kept as one text: name A with
        // value 1 becomes "A=1".
        services.onCallTimeoutSec = [this](int s) { timeouts << s; };
        services.onCanSelfStopWait = [this](bool on) { stopFlags << on; };
        services.onServiceCorrData = [this](const QString &n, const QString &v) { sent << n + QLatin1Char('=') + v; };
        services.onBackCalcUploadItemTurnover = [this](bool on) { backCalcFlags << on; };
        services.onCloseMainWindow = [this] { ++closed; };
        services.contributions = {&saleRows, &staffRows, &memberRows, &deviceRows, &stockRows};
        messages = std::make_unique<MessageService::Script>();
    }

    void TearDown() override
    {
        // Goes backwards through SetUp: the common module was built on a pointer to the system
        // module and has to go first. The logs are closed after both, while the home still points
        // to the test's folder.
        messages.reset();
        common.reset();
        sys.reset();
        TLog::CloseAll();
        ProgramHome::setOverride(QString());
    }

    DbConnection &db() { return sys->ADOConnSQL(); }
    // The stored text of a settings row; nothing when the row is missing.
    QVariant row(int id)
    {
        return db().scalar(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=?"), {id});
    }
    void setRow(int id, const QString &value)
    {
        // If the number is already taken under a unique key, SQLite deletes the old row and writes
        // a new one, so its category and key become 'Test' too.
        db().exec(QStringLiteral("insert or replace into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue) "
                                 "values (?, 'Test', 'Test', ?)"),
                  {id, value});
    }
    QString runParam(const QString &name) { return common->GetRunParam(name, QStringLiteral("<none>")); }
    int profileRows() { return db().scalar(QStringLiteral("select count(*) from BasicData_SystemProfile")).toInt(); }
    QString ini(const QString &section, const QString &key)
    {
        return IniFile(sys->GetConfigFileName()).value(section, key).value_or(QStringLiteral("<none>"));
    }
    QStringList shown() const { return messages->texts(); }

    // Declared first and so destroyed last: the folder goes after the modules that work in it.
    QTemporaryDir m_dir;
    QString home;
    std::unique_ptr<TDMSys> sys;
    std::unique_ptr<Tdm_Common> common;
    RecordedNeighbours services;
    SaleSettingRows saleRows;
    EmployeeSettingRows staffRows;
    MemberSettingRows memberRows;
    VisualCardSettingRows deviceRows;
    MaterialSettingRows stockRows;
    QList<int> timeouts;
    QList<bool> stopFlags;
    QList<bool> backCalcFlags;
    QStringList sent;
    int closed = 0;
    std::unique_ptr<MessageService::Script> messages;
};

} // namespace quellix::test
