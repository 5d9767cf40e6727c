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
#include "shell/settings/RuntimeParamServices.h"
#include "staff/EmployeeSettingRows.h"
#include "stock/MaterialSettingRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

// A fresh home per test over the database the joined upgrade script makes,
// the system and common modules, the settings form's neighbours recorded,
// and messages recorded and answered with their default button.
class SettingsHome : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_template->failure().isEmpty()) << s_template->failure().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        home = m_dir.path() + QLatin1Char('/');
        ProgramHome::setOverride(m_dir.path());
        QDir().mkpath(home + QStringLiteral("Data"));
        ASSERT_TRUE(s_template->copyTo(home + QStringLiteral("Data/QuellixDB.db")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), home + QStringLiteral("UpgradeDataBase.bas")));
        TDMSysOptions options;
        options.localNow = [] { return QDateTime(QDate(2024, 3, 3), QTime(14, 5)); };
        options.tick = [] { return qint64(0); };
        sys = std::make_unique<TDMSys>(options);
        sys->Start();
        common = std::make_unique<Tdm_Common>(sys.get());
        CommonWiring::wireCommonToSys(*sys, *common);
        services.PriceCategories = [] {
            QStringList names;
            for (int i = 1; i <= 10; ++i)
                names << QStringLiteral("价格%1").arg(i);
            return names;
        };
        services.SetCallTimeoutSec = [this](int s) { timeouts << s; };
        services.SetCanSelfStopWait = [this](bool on) { stopFlags << on; };
        services.UpdateServiceCorrData = [this](const QString &n, const QString &v) { sent << n + QLatin1Char('=') + v; };
        services.SetBackCalcUploadItemTurnover = [this](bool on) { backCalcFlags << on; };
        services.CloseMainWindow = [this] { ++closed; };
        services.contributions = {&saleRows, &staffRows, &memberRows, &deviceRows, &stockRows};
        messages = std::make_unique<MessageService::Script>();
    }

    void TearDown() override
    {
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

    QTemporaryDir m_dir;
    QString home;
    std::unique_ptr<TDMSys> sys;
    std::unique_ptr<Tdm_Common> common;
    RuntimeParamServices services;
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
