// The programs of bin/ on their command lines: each answers --help with its
// usage on standard output and does nothing else, refuses what it does not
// understand with a message and a non-zero exit, and keeps the shop's data
// to its owner.
#include "FailWrite.h"
#include "core/sys/IniFile.h"
#include "core/sys/Secrets.h"
#include "messaging/Tdm_CSSMS.h"
#include "server/SMSServiceStore.h"
#include "server/ChainScope.h"
#include "server/ServerStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quellix::test {

namespace {

// An exitCode of -1 means the program did not end by itself, as run() sets it for a crash. A crash
// can therefore never pass for the 0, 1 or 2 that a test expects.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program in an empty folder, with the user's folders in it too, so
// whatever it writes anywhere but /tmp shows up there.
class Programs : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no program is started
    // without a folder to contain it.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Starts the program, feeds it input, waits for its end and hands back all it printed. The
    // checks inside are EXPECT_ and not ASSERT_, since ASSERT_ returns without a value and so
    // works only in functions returning void. A failed start is thus reported and the function
    // still runs to its end.
    Outcome run(const QString &program, const QStringList &args, const QByteArray &input = {},
                const QString &home = QString(), const QMap<QString, QString> &extra = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A home set in the shell that runs the tests must not leak in. Without this, the programs
        // could work on a real home, and TheDemoHomeNeedsItsHomeNamed would not see the variable
        // unset.
        env.remove(QStringLiteral("QUELLIX_HOME"));
        if (!home.isEmpty())
            env.insert(QStringLiteral("QUELLIX_HOME"), home);
        // These three point into m_dir, so a file written to the user's home, data or
        // configuration folder turns up in madeFiles().
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        // Caches of the libraries beneath (fonts) are not the programs' doing.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache.path());
        // Kept out of m_dir like the caches, so that sockets and the like do not count as files
        // the program made.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_cache.path());
        // Qt's offscreen platform lets programs with windows run on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Applied last, so an entry in extra replaces any variable set above, including
        // QUELLIX_HOME.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir.path());
        p.start(program, args);
        EXPECT_TRUE(p.waitForStarted(10000)) << program.toStdString();
        if (!input.isEmpty())
            p.write(input);
        // Gives the program end of file once the input is written. A program that asks a question
        // then reads "no answer" instead of waiting until the time limit below; the card tool's
        // test relies on this.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        // QProcess defines exitCode() only for a normal exit, hence the test of exitStatus()
        // first.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // Lists everything below m_dir, folders and hidden entries included, since configuration is
    // often kept in dot files. The folder's own path is cut off but the slash stays: with m_dir at
    // /tmp/x, the file /tmp/x/data/a is listed as /data/a.
    QStringList madeFiles() const
    {
        QStringList out;
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next().mid(m_dir.path().size());
        return out;
    }

    // Both folders are new for each test, as GoogleTest builds a new fixture object per test. Runs
    // within one test share them, so a file left by one program is still listed for the programs
    // after it in a loop.
    QTemporaryDir m_dir;
    QTemporaryDir m_cache;
};

// The list is one string fixed at compile time, with the programs' paths parted by '|'.
QStringList programs() { return QStringLiteral(QUELLIX_PROGRAMS).split(QLatin1Char('|')); }

} // namespace

TEST_F(Programs, EveryProgramAnswersHelpWithItsUsageAndDoesNothingElse)
{
    const QStringList list = programs();
    // A list that came out empty or cut short would let the loop pass with little checked.
    ASSERT_GE(list.size(), 8);
    for (const QString &program : list) {
        const QString name = QFileInfo(program).fileName();
        // Taken anew for each program, so a new entry is blamed on the program that made it and
        // not on an earlier one.
        const QStringList binBefore = QDir(QFileInfo(program).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const Outcome o = run(program, {QStringLiteral("--help")});
        EXPECT_EQ(o.exitCode, 0) << name.toStdString() << ": " << o.err.toStdString();
        // Accepts "Usage:" as well as "usage:", the first being how Qt's own command line parser
        // writes it.
        EXPECT_TRUE(o.out.contains(QStringLiteral("usage:"), Qt::CaseInsensitive)) << name.toStdString();
        EXPECT_TRUE(madeFiles().isEmpty()) << name.toStdString() << " made " << madeFiles().join(QLatin1Char(' ')).toStdString();
        // Nothing appears beside the program either.
        const QStringList binAfter = QDir(QFileInfo(program).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QString &entry : binAfter)
            EXPECT_TRUE(binBefore.contains(entry)) << name.toStdString() << " made " << entry.toStdString() << " in bin/";
    }
}

// The list above is every program of bin/ (the test and benchmark programs
// answer --help through their frameworks), so none is left unchecked.
TEST_F(Programs, EveryProgramInBinIsChecked)
{
    QStringList listed;
    for (const QString &program : programs())
        listed << QFileInfo(program).fileName();
    // The folder is taken from the first program, so this check rests on all listed programs lying
    // side by side.
    const QDir bin(QFileInfo(programs().first()).path());
    for (const QFileInfo &file : bin.entryInfoList(QDir::Files | QDir::Executable)) {
        const QString name = file.fileName();
        // Shared libraries may carry the executable bit too. Looking for ".so" anywhere in the
        // name also skips versioned ones such as libx.so.1.
        if (name.startsWith(QStringLiteral("test_")) || name.startsWith(QStringLiteral("bench_")) ||
            name.contains(QStringLiteral(".so")))
            continue;
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " is in bin/ but not on the list";
    }
}

TEST_F(Programs, AnArgumentAProgramDoesNotKnowIsRefusedWithAMessage)
{
    for (const QString &program : programs()) {
        const QString name = QFileInfo(program).fileName();
        const Outcome o = run(program, {QStringLiteral("--no-such-option")});
        EXPECT_NE(o.exitCode, 0) << name.toStdString();
        // The message must come on standard error; one printed to standard output alone does not
        // count.
        EXPECT_FALSE(o.err.trimmed().isEmpty()) << name.toStdString();
        EXPECT_TRUE(madeFiles().isEmpty()) << name.toStdString() << " made " << madeFiles().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(Programs, TheServerSaysSoWhenItCannotWriteItsDataFolder)
{
    // No folder can be made under /proc, not even by root, so the write fails whoever runs the
    // tests. A folder with its write permission taken away would not stop root.
    const Outcome o = run(QStringLiteral(QUELLIX_SERVER_PROGRAM),
                          {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), QStringLiteral("/proc/quellix-server-data"),
                           QStringLiteral("--new-data")});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("cannot write to the data folder /proc/quellix-server-data"))) << o.err.toStdString();
    // The C++ runtime prints "terminate called" when an exception is not caught. Its absence shows
    // that the server reported the failure itself.
    EXPECT_FALSE(o.err.contains(QStringLiteral("terminate")));
}

// Started on a data folder whose disk is full, or has space but no file slot
// left, the server says which, not the database's "disk I/O error".
TEST_F(Programs, TheServerStartedOnAFullDiskSaysTheDiskIsFull)
{
    // ops names the file operations that are to fail, and says is the message expected for them,
    // with %1 standing for the data folder.
    const struct
    {
        const char *ops;
        const char *says;
    } cases[] = {{"write,fsync", "the disk of the data folder %1 is full"},
                 {"create", "no file can be made on the disk of the data folder %1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ops);
        // Each case gets a folder of its own, so the second does not start on what the first left.
        // "write,fsync" gives server-data-write-fsync, which also keeps the comma out of the path.
        const QString data = m_dir.path() + QStringLiteral("/server-data-") + QString::fromLatin1(c.ops).replace(',', '-');
        failwrite::Scope scope(data + QStringLiteral("/*"));
        scope.ops(QString::fromLatin1(c.ops)).nth(1);
        QMap<QString, QString> env;
        // The server is a separate process, so the failures set up here reach it only through its
        // environment. Each entry has the form NAME=value and is cut at the first '=' only: A=b=c
        // gives the name A and the value b=c.
        for (const QString &pair : failwrite::ChildEnvironment(scope))
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        const Outcome o = run(QStringLiteral(QUELLIX_SERVER_PROGRAM),
                              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data, QStringLiteral("--new-data")},
                              {}, {}, env);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.says).arg(data))) << o.err.toStdString();
        EXPECT_FALSE(o.err.contains(QStringLiteral("I/O error"))) << o.err.toStdString();
    }
}

TEST_F(Programs, TheSigningToolRefusesAVersionThatIsNotOne)
{
    const QString sign = QStringLiteral(QUELLIX_SIGN_PROGRAM);
    const QString key = m_dir.filePath(QStringLiteral("signing.key"));
    ASSERT_EQ(run(sign, {QStringLiteral("keygen"), key}).exitCode, 0);
    QFile package(m_dir.filePath(QStringLiteral("Quellix-1.0.0.1.zip")));
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write("zip");
    package.close();
    // One case without numbers, one with too few parts, and one with four parts of which the last
    // is not a number.
    for (const QString &version : {QStringLiteral("abc"), QStringLiteral("1.0"), QStringLiteral("1.0.0.x")}) {
        const Outcome o = run(sign, {QStringLiteral("sign"), key, package.fileName(), version, QStringLiteral("1")});
        EXPECT_EQ(o.exitCode, 1) << version.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("not a version: ") + version)) << o.err.toStdString();
    }
    // Checked before the signing that succeeds, so a file found here could only come from a
    // refused one.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("upgrade.inf"))));
    // The same key and package go through with a proper version, which shows that the refusals
    // above were due to the version alone.
    EXPECT_EQ(run(sign, {QStringLiteral("sign"), key, package.fileName(), QStringLiteral("1.0.0.1"), QStringLiteral("1")}).exitCode, 0);
    // A key that is not one says which and why.
    const Outcome again = run(sign, {QStringLiteral("keygen"), key});
    // The path still holds the key made at the start of the test, and keygen must refuse it rather
    // than report success.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("exists already"))) << again.err.toStdString();
    const Outcome badKey = run(sign, {QStringLiteral("verify"), QStringLiteral("xyz"), m_dir.filePath(QStringLiteral("upgrade.inf")),
                                      package.fileName()});
    EXPECT_EQ(badKey.exitCode, 1);
    EXPECT_TRUE(badKey.err.contains(QStringLiteral("not a public key"))) << badKey.err.toStdString();
}

TEST_F(Programs, TheCardToolRefusesAnUnknownCardTypeAndAsksBeforeMakingACardBlankAgain)
{
    const QString cardsim = QStringLiteral(QUELLIX_CARDSIM_PROGRAM);
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const Outcome type = run(cardsim, {QStringLiteral("newmem"), QStringLiteral("M1"), QStringLiteral("4438")}, {}, home);
    // An argument that makes no sense ends with 2, while a card that is kept because the user did
    // not agree ends with 1 below.
    EXPECT_EQ(type.exitCode, 2);
    EXPECT_TRUE(type.err.contains(QStringLiteral("unknown card type 4438"))) << type.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/CardSim/M1.sle")));

    ASSERT_EQ(run(cardsim, {QStringLiteral("new"), QStringLiteral("A"), QStringLiteral("0x11")}, {}, home).exitCode, 0);
    const QString card = home + QStringLiteral("/CardSim/A.s50");
    ASSERT_TRUE(QFileInfo::exists(card));
    QFile f(card);
    // ReadWrite keeps the existing content; WriteOnly alone would cut the image to nothing.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Marks the image as used, so that a card made blank again differs from it and the last check
    // can tell the two apart.
    f.seek(16);
    f.write("written by the program");
    f.close();
    // Reads the file anew on each call. An image that cannot be opened comes back empty, so a
    // deleted card shows up as a change.
    auto image = [&] {
        QFile in(card);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray before = image();
    const Outcome kept = run(cardsim, {QStringLiteral("new"), QStringLiteral("A")}, "n\n", home);
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_TRUE(kept.err.contains(QStringLiteral("Card A exists already"))) << kept.err.toStdString();
    EXPECT_EQ(image(), before);
    EXPECT_EQ(run(cardsim, {QStringLiteral("new"), QStringLiteral("A")}, {}, home).exitCode, 1);   // no answer: kept
    EXPECT_EQ(image(), before);
    // The one answer that agrees, and the only run after which the image may differ.
    EXPECT_EQ(run(cardsim, {QStringLiteral("new"), QStringLiteral("A")}, "y\n", home).exitCode, 0);
    EXPECT_NE(image(), before);
}

TEST_F(Programs, TheHomeAndWhatTheToolsWriteThereAreTheOwnersAlone)
{
    const QString home = m_dir.filePath(QStringLiteral("home"));
    // A home made before, open to everybody.
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Data")));
    // This is mode 0644. It is set explicitly because the mode of a newly made file depends on the
    // umask of whoever runs the tests.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    for (const QString &name : {QStringLiteral("/config.ini"), QStringLiteral("/Data/QuellixDB.db")}) {
        QFile f(home + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(f.setPermissions(open));
    }
    // Making a card has nothing to do with config.ini or the database, yet this one run must close
    // them as well.
    ASSERT_EQ(run(QStringLiteral(QUELLIX_CARDSIM_PROGRAM), {QStringLiteral("new"), QStringLiteral("A")}, {}, home).exitCode, 0);
    // The mask is 0047 in octal. A home of mode 0700 leaves 0, while one of 0755 leaves 0045 and
    // fails.
    EXPECT_EQ(QFileInfo(home).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther), 0);
    for (const QString &name : {QStringLiteral("/config.ini"), QStringLiteral("/Data/QuellixDB.db"), QStringLiteral("/Data")})
        EXPECT_EQ(QFileInfo(home + name).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0) << name.toStdString();
    // The card is new, unlike the files above, so this covers what the tool creates and not just
    // what it finds.
    const QFileInfo card(home + QStringLiteral("/CardSim/A.s50"));
    ASSERT_TRUE(card.exists());
    EXPECT_EQ(card.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(Programs, TheDemoHomeNeedsItsHomeNamed)
{
    const QString demo = QStringLiteral(QUELLIX_DEMO_HOME);
    // No home is passed, and run() has removed the variable from the environment.
    const Outcome o = run(demo, {});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(o.err.contains(QStringLiteral("QUELLIX_HOME is not set"))) << o.err.toStdString();
    EXPECT_TRUE(madeFiles().isEmpty());
}

TEST_F(Programs, TheDemoHomeFollowsTheServersPortOnEveryRun)
{
    const QString home = m_dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Data")));
    QFile db(home + QStringLiteral("/Data/QuellixDB.db"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));   // a home made by an earlier run
    db.close();
    // Both runs use the same home, so the second must replace the 8123 written by the first with
    // 8124. A program that wrote the addresses only into a new home would fail there.
    for (const QString &port : {QStringLiteral("8123"), QStringLiteral("8124")}) {
        const Outcome o = run(QStringLiteral(QUELLIX_DEMO_HOME), {}, {}, home, {{QStringLiteral("QUELLIX_SERVER_PORT"), port}});
        ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
        // Opened after the run and within the loop, so it reads what this run wrote.
        IniFile ini(home + QStringLiteral("/config.ini"));
        const QString server = QStringLiteral("http://127.0.0.1:") + port;
        EXPECT_EQ(ini.read(QStringLiteral("Online"), QStringLiteral("HostUrl"), QString()), server + QLatin1Char('/'));
        EXPECT_EQ(ini.read(QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl"), QString()), server);
        EXPECT_EQ(ini.read(QStringLiteral("Online"), QStringLiteral("ClientAccessBaseUrl"), QString()),
                  server + QStringLiteral("/Halvorine"));
    }
    EXPECT_EQ(QFileInfo(home + QStringLiteral("/config.ini")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // The SMS log-in key is made on the server as its operator makes it,
    // once, and the home keeps the same one after every run.
    const QString smsKey = Secrets(home + QStringLiteral("/secrets.ini")).value(QLatin1String(Tdm_CSSMS::LoginKeyName));
    // The form is a GUID in braces with upper-case hex digits, in groups of 8, 4, 4, 4 and 12.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")).match(smsKey).hasMatch())
        << smsKey.toStdString();
    ServerStore store(home + QStringLiteral("/server"));
    // The server's store holds this key as it is, so the two can be compared directly.
    EXPECT_EQ(store.value(SMSServiceStore::loginKeyKey()), smsKey);
}

// Two demo homes on one server: each home's upload key lies under its own
// shop number, so both can post their sale data.
TEST_F(Programs, EachDemoHomesUploadKeyLiesUnderItsOwnShopNumber)
{
    const QString server = m_dir.filePath(QStringLiteral("server"));
    QStringList keys;
    for (const int shop : {10001, 10002}) {
        const QString home = m_dir.filePath(QStringLiteral("home%1").arg(shop));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Data")));
        {
            // A home made by an earlier run, its shop renumbered.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo-home-test"));
            db.setDatabaseName(home + QStringLiteral("/Data/QuellixDB.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // The program finds the shop number in this table, so the test makes it in place of a
            // full database.
            ASSERT_TRUE(q.exec(QStringLiteral("create table UseCompany (intID integer primary key, intShopID integer)")));
            ASSERT_TRUE(q.exec(QStringLiteral("insert into UseCompany (intShopID) values (%1)").arg(shop)));
        }
        // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, which is
        // why both live in the inner block. Removing it also frees the name for the second shop
        // and closes the file before the program opens it.
        QSqlDatabase::removeDatabase(QStringLiteral("demo-home-test"));
        // Both homes share one server folder.
        ASSERT_TRUE(QFile::link(server, home + QStringLiteral("/server")) || QFileInfo(home + QStringLiteral("/server")).exists());
        // A symbolic link may be made before its target exists, but the folder must be there when
        // the program runs. For the second shop it exists already, and mkpath still returns true.
        ASSERT_TRUE(QDir().mkpath(server));
        const Outcome o = run(QStringLiteral(QUELLIX_DEMO_HOME), {}, {}, home);
        ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
        keys << Secrets(home + QStringLiteral("/secrets.ini")).value(QStringLiteral("UpLoadKey"));
    }
    // Opened only after both runs, so it sees the keys of both shops.
    ServerStore store(server);
    EXPECT_FALSE(keys[0].isEmpty());
    EXPECT_NE(keys[0], keys[1]);
    // Each key is the server's for its own home's shop only.
    EXPECT_EQ(keys[0].size(), 32);
    EXPECT_TRUE(ChainScope::mayActForShop(store, 10001, keys[0], QString(), QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(ChainScope::mayActForShop(store, 10002, keys[1], QString(), QStringLiteral("127.0.0.1")));
    // The first shop's key must not open the second shop. Without this line, a check that let
    // every key through would pass the two above.
    EXPECT_FALSE(ChainScope::mayActForShop(store, 10002, keys[0], QString(), QStringLiteral("127.0.0.1")));
}

// A second run keeps the upload key the server takes, so what the shop
// uploads with does not change under it; a key the server no longer takes
// (one written by hand, or left by a run whose secrets.ini write failed
// after the server kept the new digest) is made anew.
TEST_F(Programs, TheDemoHomeKeepsAnUploadKeyTheServerTakesAndRemakesOneItDoesNot)
{
    const QString home = m_dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Data")));
    QFile db(home + QStringLiteral("/Data/QuellixDB.db"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));   // a home made by an earlier run
    db.close();
    const Outcome first = run(QStringLiteral(QUELLIX_DEMO_HOME), {}, {}, home);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Each read below builds a new Secrets from this path, so it sees the file as the last run
    // left it.
    const QString secrets = home + QStringLiteral("/secrets.ini");
    const QString made = Secrets(secrets).value(QStringLiteral("UpLoadKey"));
    ASSERT_EQ(made.size(), 32);
    const Outcome again = run(QStringLiteral(QUELLIX_DEMO_HOME), {}, {}, home);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(Secrets(secrets).value(QStringLiteral("UpLoadKey")), made);

    // The false key has the 32 characters of a real one, so its length cannot give it away; the
    // program has to find out that the server does not take it.
    Secrets(secrets).setValue(QStringLiteral("UpLoadKey"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    const Outcome stale = run(QStringLiteral(QUELLIX_DEMO_HOME), {}, {}, home);
    ASSERT_EQ(stale.exitCode, 0) << stale.err.toStdString();
    const QString remade = Secrets(secrets).value(QStringLiteral("UpLoadKey"));
    EXPECT_EQ(remade.size(), 32);
    EXPECT_NE(remade, QStringLiteral("0123456789abcdef0123456789abcdef"));
    // The key must be new, neither the one written by hand nor the first one brought back.
    EXPECT_NE(remade, made);
}

} // namespace quellix::test
