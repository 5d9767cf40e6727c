// The program as it ships, started on homes whose start cannot go on (its
// modules cannot be built, its database cannot be opened): each says why in
// the program's words, in the box it shows and on its error output, and
// ends with an error code, never as a start that went well.
#include "FailWrite.h"
#include "ShopProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace quellix;
using namespace quellix::test;

namespace {

void execOn(const QString &file, const QString &sql)
{
    const QString name = QStringLiteral("start-failure-home");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The first line the program wrote on its error output for the box it
// showed.
QString toldLine(const QString &said)
{
    for (const QString &line : said.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("quellix: ")))
            return line.mid(9);
    return QString();
}

} // namespace

TEST(StartFailureProcess, AStartThatCannotGoOnSaysWhyAndEndsWithAnError)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    {
        const QString failed = makeDemoHome(home);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    const QString databaseFile = home + QStringLiteral("/Data/QuellixDB.db");
    ASSERT_TRUE(QFile::exists(databaseFile));
    const QString secrets = home + QStringLiteral("/secrets.ini");
    // Its first start reaches the log-in (and marks that the home's secrets
    // went with its database).
    {
        const ProgramRun first = startProgram(home);
        ASSERT_EQ(first.exitCode, 0) << first.said.toStdString();
    }

    struct Case
    {
        const char *name;
        // Makes the home fail its start; answers the write-failing layer's
        // settings for the program, if any.
        std::function<QStringList()> spoil;
        const char *starts;
        const char *says;
        // Mends the home again.
        std::function<void()> mend;
    };
    QByteArray keptSecrets;
    const Case cases[] = {
        {"secrets.ini lost",
         [&] {
             QFile f(secrets);
             EXPECT_TRUE(f.open(QIODevice::ReadOnly));
             keptSecrets = f.readAll();
             f.close();
             EXPECT_TRUE(QFile::remove(secrets));
             return QStringList();
         },
         "程序初始化中出现错误(", "保存密钥的文件", [&] {
             QFile f(secrets);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(keptSecrets);
         }},
        {"a database upgrade on a full disk",
         [&] {
             // The upgrade script runs again at the next start.
             execOn(databaseFile, QStringLiteral("delete from SysInfo where sName='UpgradeScriptHash'"));
             failwrite::Scope full(databaseFile + QStringLiteral("-wal"));
             full.ops(QStringLiteral("write")).nth(1);
             return failwrite::ChildEnvironment(full);
         },
         "程序初始化中出现错误(数据库升级没有完成", "磁盘空间不足", [] {}},
        {"a database that cannot be opened on a full disk",
         [&] {
             failwrite::Scope full(databaseFile + QStringLiteral("*"));
             full.ops(QStringLiteral("write")).nth(1);
             return failwrite::ChildEnvironment(full);
         },
         "数据库连接失败", "磁盘空间不足", [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList layer = c.spoil();
        const ProgramRun failed = startProgram(home, layer);
        EXPECT_EQ(failed.exitCode, 1) << failed.said.toStdString();
        const QString told = toldLine(failed.said);
        EXPECT_TRUE(told.startsWith(QString::fromUtf8(c.starts))) << failed.said.toStdString();
        EXPECT_TRUE(failed.said.contains(QString::fromUtf8(c.says))) << failed.said.toStdString();
        // A full disk is said as full, not as a fault of the disk.
        EXPECT_FALSE(failed.said.contains(QStringLiteral("磁盘故障"))) << failed.said.toStdString();
        // The same start in the start-up build, which stops at the box the
        // program shows: the box says what the error output said.
        const ProgramRun boxed = startProgram(home, layer, true);
        EXPECT_EQ(boxed.exitCode, 3) << boxed.said.toStdString();
        EXPECT_TRUE(boxed.said.contains(QStringLiteral("quellix-bench-start: ") + told)) << boxed.said.toStdString();
        c.mend();
        // Mended, the home starts and reaches its log-in.
        const ProgramRun again = startProgram(home);
        EXPECT_EQ(again.exitCode, 0) << again.said.toStdString();
        EXPECT_TRUE(toldLine(again.said).isEmpty()) << again.said.toStdString();
    }
}
