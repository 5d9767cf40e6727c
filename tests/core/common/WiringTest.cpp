#include "core/common/CommonWiring.h"
#include "core/common/DatabaseBackup.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/ProgramHome.h"
#include "TDMSys.h"
#include "core/common/Tdm_Common.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quellix;

TEST(CommonWiring, RelaysReachTheSystemModuleAndItsHooksReachTheCommonModule)
{
    const QString file = DatabaseBackup::DefaultDatabaseFile();
    DbConnection::createDatabaseFile(file);
    {
        // The system module runs the home's upgrade script on its first connection.
        QByteArray script;
        for (const QString &path : QStringLiteral(QUELLIX_SCHEMA_FILES).split(QLatin1Char('|'))) {
            QFile part(path);
            ASSERT_TRUE(part.open(QIODevice::ReadOnly)) << path.toStdString();
            script += GbkCodec::encode(QString::fromUtf8(part.readAll())) + "\n";
        }
        QFile out(ProgramHome::file(QStringLiteral("UpgradeDataBase.bas")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(script);
    }
    TDMSysOptions options;
    options.localNow = [] { return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)); };
    TDMSys sys(options);
    sys.ADOConnSQL().exec(QStringLiteral("insert or replace into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue)"
                                         " values (10000, 'RunParam', 'paymode_extra_2', 'name=会员券')"));
    Tdm_Common common(&sys);
    CommonWiring::wireCommonToSys(sys, common);

    EXPECT_EQ(common.Connection(), &sys.ADOConnSQL());
    EXPECT_EQ(common.DBFile, file);
    EXPECT_EQ(sys.GetExtraPayModeName(22), QStringLiteral("会员券"));
    EXPECT_EQ(sys.GetRunParameter(QStringLiteral("PayMode_Extra_2"), QString()), QStringLiteral("name=会员券"));
    EXPECT_TRUE(common.GetNow().isValid());
    EXPECT_EQ(common.GetSerialNumber(), sys.GetClientSerialNumber());
    common.AcquireDBLock(QStringLiteral("wiring"));
    EXPECT_TRUE(sys.DBLock().held());
    common.ReleaseDBLock(QStringLiteral("wiring"));
    EXPECT_FALSE(sys.DBLock().held());
    EXPECT_TRUE(common.CheckDataBase());
    EXPECT_TRUE(common.CommonConnection().isOpen());

    EXPECT_TRUE(CommonWiring::CompactDatabase(sys, common));
    EXPECT_TRUE(sys.ADOConnSQL().isOpen());
    EXPECT_TRUE(common.CommonConnection().isOpen());
    EXPECT_FALSE(sys.DBLock().held());
}
