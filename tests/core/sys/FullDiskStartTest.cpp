#include "SysFixture.h"

#include "FailWrite.h"

#include "core/sys/DbErrorText.h"
#include "core/sys/IniFile.h"
#include "core/sys/Secrets.h"
#include "core/sys/StartChecks.h"
#include "core/sys/TDBHelper.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <cerrno>

using namespace quellix;
using namespace quellix::test;

namespace {

class FullDiskStart : public SysHome
{
protected:
    QString secretsFile() const { return m_home + QStringLiteral("secrets.ini"); }
    QString dataPattern() const { return m_home + QStringLiteral("Data/*"); }
};

bool hasEnglishOfSqlite(const QString &text)
{
    for (const char *english : {"database is locked", "disk is full", "disk I/O error", "readonly database",
                                "unable to open database file", "not a database", "malformed"})
        if (text.contains(QLatin1String(english), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// config.ini with every setting: a write that meets a full disk or a disk
// error at any of its system calls leaves the file as it was and says why.
TEST_F(FullDiskStart, AFailedWriteOfConfigIniKeepsEveryKeyAndSaysWhy)
{
    QUELLIX_UNDER_FAILWRITE();
    QByteArray config = "[Online]\r\nShopSvrWSUrl=http://127.0.0.1:8731/\r\n[System]\r\n";
    for (int i = 0; i < 60; ++i)
        config += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\r\n";
    setConfig(config);
    const IniFile ini(configFile());
    long positions = 0;
    {
        failwrite::Scope count(m_home + QStringLiteral("*config.ini*"));
        count.arm();
        ini.write(QStringLiteral("System"), QStringLiteral("Key3"), QStringLiteral("changed"));
        positions = count.count();
    }
    ASSERT_GE(positions, 3);
    for (const char *error : {"ENOSPC", "EIO"}) {
        for (long n = 1; n <= positions; ++n) {
            SCOPED_TRACE(std::string(error) + " at call " + std::to_string(n));
            setConfig(config);
            failwrite::Scope scope(m_home + QStringLiteral("*config.ini*"));
            scope.nth(n).error(QLatin1String(error)).arm();
            try {
                ini.write(QStringLiteral("System"), QStringLiteral("Key3"), QStringLiteral("changed"));
                ADD_FAILURE() << "the write reported success";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(qstrcmp(error, "ENOSPC") == 0 ? "磁盘空间不足" : "磁盘读写错误")))
                    << e.message().toStdString();
            }
            EXPECT_EQ(readBytes(configFile()), config);
            EXPECT_EQ(ini.value(QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl")).value_or(QString()),
                      QStringLiteral("http://127.0.0.1:8731/"));
        }
    }
}

// The database went with a secrets.ini that held values; a start that finds
// it gone or empty says so and makes no new keys.
TEST_F(FullDiskStart, ALostOrEmptySecretsFileIsToldAtTheStartAndNotReplaced)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> lose;
        bool exists;
    } cases[] = {{"empty", [](const QString &f) { writeBytes(f, QByteArray()); }, true},
                 {"missing", [](const QString &f) { QFile::remove(f); }, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Secrets(secretsFile()).setValue(QStringLiteral("MirrorPasswordSalt"), QStringLiteral("0011aabb"));
        ASSERT_NO_THROW(sys());
        m_sys.reset();
        c.lose(secretsFile());
        try {
            sys();
            ADD_FAILURE() << "the start went on without its keys";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), StartChecks::SecretsLostText(secretsFile()));
        }
        EXPECT_EQ(QFileInfo::exists(secretsFile()), c.exists);
        EXPECT_TRUE(readBytes(secretsFile()).isEmpty());
        m_sys.reset();
    }
}

// A home that never had keys starts as before.
TEST_F(FullDiskStart, AHomeThatNeverHadKeysStarts)
{
    EXPECT_NO_THROW(sys());
}

// The upgrade at the start meets a full disk: the start stops with the
// reason in the program's words, and the next start upgrades.
TEST_F(FullDiskStart, AFailedUpgradeStopsTheStartAndIsTriedAgainAtTheNextStart)
{
    QUELLIX_UNDER_FAILWRITE();
    {
        // The database opens (its shared-memory index is written); the
        // upgrade's first write meets the full disk.
        failwrite::Scope full(dbFile() + QStringLiteral("-wal"));
        full.ops(QStringLiteral("write")).nth(1).arm();
        try {
            sys();
            ADD_FAILURE() << "the start went on over a database the upgrade did not finish";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库升级没有完成"))) << e.message().toStdString();
            EXPECT_FALSE(hasEnglishOfSqlite(e.message())) << e.message().toStdString();
        }
        EXPECT_TRUE(full.failed());
    }
    m_sys.reset();
    DbConnection::dropForCurrentThread(dbFile());
    ASSERT_NO_THROW(sys());
    EXPECT_TRUE(sys().UpgradeScriptDone());
    EXPECT_EQ(sys().ADOConnSQL().scalar(QStringLiteral("select count(*) from sqlite_master where name = 'UseCompany'")).toInt(), 1);
}

// Starting on a full disk or a read-only data folder says the true cause and
// offers no backup over the intact database; a damaged one gets the offer.
TEST_F(FullDiskStart, AStartThatCannotOpenTheDatabaseSaysTheTrueCause)
{
    QUELLIX_UNDER_FAILWRITE();
    struct Case
    {
        const char *error;
        QString cause;
    } cases[] = {{"ENOSPC", QStringLiteral("磁盘空间不足")},
                 {"EROFS", QStringLiteral("磁盘是只读的")},
                 {"EACCES", QStringLiteral("没有写入数据文件夹")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        failwrite::Scope scope(dataPattern());
        scope.error(QLatin1String(c.error)).nth(1).arm();
        const QString text = TDBHelper::ConnectionFailureText(QStringLiteral("disk I/O error"));
        EXPECT_TRUE(text.startsWith(QStringLiteral("数据库连接失败"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.cause)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(".mdbbkz"))) << "a restore offered over an intact database";
        EXPECT_FALSE(hasEnglishOfSqlite(text)) << text.toStdString();
    }
    // Damaged: the integrity check fails, the restore is offered.
    QByteArray bytes = readBytes(dbFile());
    ASSERT_GT(bytes.size(), 100);
    bytes.replace(0, 16, QByteArray(16, 'x'));
    writeBytes(dbFile(), bytes);
    QFile::remove(dbFile() + QStringLiteral("-wal"));
    QFile::remove(dbFile() + QStringLiteral("-shm"));
    const QString damaged = TDBHelper::ConnectionFailureText(QStringLiteral("file is not a database"));
    EXPECT_TRUE(damaged.contains(QStringLiteral(".mdbbkz"))) << damaged.toStdString();
    // The crash's write-ahead log beside a restored file would be read into it.
    for (const char *companion : {"-wal", "-shm"})
        EXPECT_TRUE(damaged.contains(TDBHelper::GetDBFileName() + QLatin1String(companion))) << damaged.toStdString();
    EXPECT_FALSE(hasEnglishOfSqlite(damaged)) << damaged.toStdString();
}

// A disk with space left but no file slot (every inode used) makes no new
// file: the start says that, not that the disk is full.
TEST_F(FullDiskStart, AStartWithNoFileSlotLeftSaysNoFileCanBeMade)
{
    QUELLIX_UNDER_FAILWRITE();
    failwrite::Scope scope(dataPattern());
    scope.ops(QStringLiteral("create")).nth(1).arm();
    const QString text = TDBHelper::ConnectionFailureText(QStringLiteral("unable to open database file"));
    EXPECT_TRUE(scope.failed());
    EXPECT_TRUE(text.contains(QStringLiteral("不能再建立新文件"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("磁盘已满"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("空间不足"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(".mdbbkz"))) << "a restore offered over an intact database";
    EXPECT_FALSE(hasEnglishOfSqlite(text)) << text.toStdString();
}

// The cashier reads a database another program holds and a full disk in the
// program's words; SQLite's English goes to the log.
TEST_F(FullDiskStart, SqliteFailuresAreSaidInTheProgramsWordsAndLoggedInEnglish)
{
    QUELLIX_UNDER_FAILWRITE();
    {
        DbConnection db(DbSettings{dbFile(), 5000}, QStringLiteral("full-disk-test"));
        db.open();
        db.exec(QStringLiteral("create table T (a integer)"));
        failwrite::Scope full(dataPattern());
        full.nth(1).arm();
        try {
            db.exec(QStringLiteral("insert into T (a) values (?)"), {1});
            ADD_FAILURE() << "the insert reported success on a full disk";
        } catch (const DbError &e) {
            EXPECT_FALSE(hasEnglishOfSqlite(e.message())) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("磁盘空间不足")) || e.message().contains(QStringLiteral("读写错误")))
                << e.message().toStdString();
        }
    }
    {
        DbConnection db(DbSettings{dbFile(), 100}, QStringLiteral("locked-test"));
        db.open();
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        other.setDatabaseName(dbFile());
        ASSERT_TRUE(other.open());
        {
            QSqlQuery hold(other);
            ASSERT_TRUE(hold.exec(QStringLiteral("begin immediate")));
            try {
                db.exec(QStringLiteral("insert into T (a) values (?)"), {2});
                ADD_FAILURE() << "the insert went through a held database";
            } catch (const DbError &e) {
                EXPECT_EQ(e.message(), DbErrorText::ForCode(5));
                EXPECT_EQ(e.nativeCode(), 5);
            }
            ASSERT_TRUE(hold.exec(QStringLiteral("rollback")));
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("database is locked"))) << logText().toStdString();
}

// SQLite says only "disk I/O error" where the system told it more: a write a
// read-only disk refused is said as a read-only disk, and a disk error of a
// full disk as a full disk, never as a disk fault or a missing right.
TEST_F(FullDiskStart, ADiskErrorIsSaidByWhatTheSystemToldSqlite)
{
    QUELLIX_UNDER_FAILWRITE();
    DbConnection db(DbSettings{dbFile(), 5000}, QStringLiteral("disk-cause-test"));
    db.open();
    db.exec(QStringLiteral("create table T (a integer)"));
    {
        failwrite::Scope readOnly(dataPattern());
        readOnly.error(QStringLiteral("EROFS")).nth(1).arm();
        try {
            db.exec(QStringLiteral("insert into T (a) values (?)"), {1});
            ADD_FAILURE() << "the insert reported success on a read-only disk";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("只读"))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("权限"))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("磁盘故障或空间不足"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(DbErrorText::DiskCause(10, ENOSPC, dbFile()), DbErrorText::DiskFull());
    EXPECT_EQ(DbErrorText::DiskCause(10, EIO, dbFile()), QString());
}
