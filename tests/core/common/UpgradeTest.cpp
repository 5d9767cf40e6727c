#include "FailWrite.h"
#include "ZipFiles.h"
#include "core/tools/Exceptions.h"
#include "server/HttpRouteRegistry.h"
#include "core/common/OnlineUpgrader.h"
#include "core/common/ProgramVersion.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/UpgradeInfo.h"
#include "tests/testmain/LoopbackHttp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <thread>

using namespace quellix;

namespace {

// The test's own signing key; the program's default key signs nothing here.
const QByteArray &testSecretKey()
{
    static const QByteArray key = UpgradeInfo::NewSecretKey();
    return key;
}

QByteArray testPublicKey() { return UpgradeInfo::PublicKeyOf(testSecretKey()); }

// A zip package in memory of name -> content.
QByteArray makePackage(const QList<std::pair<QString, QByteArray>> &files)
{
    QTemporaryDir dir;
    return test::writeZip(files, dir.filePath(QStringLiteral("p.zip")));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Bytes that do not compress, so a package is as long as its contents.
QByteArray noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char &c : bytes)
        c = char(generator.generate() & 0xff);
    return bytes;
}

// The package as a file, as the upgrader keeps a download.
QString packageFile(const QTemporaryDir &dir, const QByteArray &package)
{
    const QString path = dir.filePath(QStringLiteral("package-%1.zip").arg(QUuid::createUuid().toString(QUuid::Id128)));
    writeFile(path, package);
    return path;
}

// The stand-in's upgrade routes on a server of their own.
struct UpgradeServer
{
    QTemporaryDir data;
    test::LoopbackHttp served{[this](httplib::Server &http) { HttpRouteRegistry::instance().install(http, {data.path()}); }};
    int port = served.port;

    QString base() const { return served.base(); }
    // Signed with the test key; `edit` may change the information after
    // signing (what a tampering network would do).
    void publish(const QString &folder, int number, const QByteArray &package, const QByteArray &announcedHash = {},
                 const std::function<void(UpgradeInfo &)> &edit = {})
    {
        UpgradeInfo info;
        info.version = QStringLiteral("5.2.0.%1").arg(number);
        info.number = number;
        info.package = QStringLiteral("pkg.zip");
        info.size = package.size();
        info.sha256 = announcedHash.isEmpty() ? QCryptographicHash::hash(package, QCryptographicHash::Sha256)
                                              : QByteArray::fromHex(announcedHash);
        info.Sign(testSecretKey());
        if (edit)
            edit(info);
        writeFile(data.filePath(QStringLiteral("upgrade/") + folder + QStringLiteral("/pkg.zip")), package);
        writeFile(data.filePath(QStringLiteral("upgrade/") + folder + QStringLiteral("/upgrade.inf")), info.ToText());
    }
};

struct UpgradeFixture : ::testing::Test
{
    UpgradeServer server;
    QTemporaryDir install;
    QTemporaryDir rollback;
    QStringList shown;
    QStringList log;
    int asked = 0;
    bool answer = true;

    // The upgraders' face: messages noted, the question counted and answered.
    struct Ui : IUpgradeUi
    {
        UpgradeFixture &f;
        explicit Ui(UpgradeFixture &fixture) : f(fixture) {}
        void ShowMessage(const QString &t) override { f.shown << t; }
        bool AskQuestion(const QString &q) override
        {
            ++f.asked;
            EXPECT_EQ(q, TDMSysUpgrade::BeginUpgradeQuestion());
            return f.answer;
        }
        void WaitBegin(const QString &) override {}
        void WaitEnd() override {}
    } ui{*this};

    std::unique_ptr<TDMSysUpgrade> make(const QString &base, const QString &version = QStringLiteral("5.2.0.17"))
    {
        auto u = std::make_unique<TDMSysUpgrade>(base, base, version, install.path(), rollback.path());
        u->SetPublicKey(testPublicKey());
        u->Ui = &ui;
        u->OnLog = [this](const QString &t, int level) { log << QStringLiteral("%1:%2").arg(level).arg(t); };
        return u;
    }
    QString unreachable() const { return QStringLiteral("http://127.0.0.1:1"); }
};

} // namespace

TEST(ProgramVersionText, FourPartsFromTheBuild)
{
    EXPECT_EQ(ProgramVersion::GetVersionText().count(QLatin1Char('.')), 3);
    EXPECT_EQ(ProgramVersion::Parts(QStringLiteral("5.2")), (QList<int>{5, 2, 0, 0}));
}

TEST(UpgradeInfoFile, ParsesAndRefusesWhatIsMissing)
{
    const UpgradeInfo info = UpgradeInfo::Parse("# comment\n[Upgrade]\nVersion=5.2.0.18\nNumber=18\nPackage=p.zip\nSHA256=" +
                                                QByteArray(64, 'a') + "\n");
    EXPECT_EQ(info.number, 18);
    EXPECT_EQ(info.sha256.size(), 32);
    EXPECT_EQ(info.PackageUrl(QStringLiteral("http://h/VerUpgrade/Quellix/5.2/upgrade.inf")),
              QStringLiteral("http://h/VerUpgrade/Quellix/5.2/p.zip"));
    EXPECT_THROW(UpgradeInfo::Parse("Number=1\nPackage=p\n"), Exception);
    EXPECT_THROW(UpgradeInfo::Parse("Number=x\nPackage=p\nSHA256=" + QByteArray(64, 'a')), Exception);
    EXPECT_THROW(UpgradeInfo::Parse("Number=1\nPackage=p\nSHA256=abc"), Exception);
    UpgradeInfo other = info;
    other.package = QStringLiteral("file:///etc/passwd");
    EXPECT_THROW(other.PackageUrl(QStringLiteral("http://h/a/upgrade.inf")), Exception);
}

TEST_F(UpgradeFixture, SecondUpgraderReadsMajorMinorFolderAndComparesTheBuild)
{
    auto u = make(QStringLiteral("http://v"));
    EXPECT_EQ(u->SecondInfoFileURL(), QStringLiteral("http://v/VerUpgrade/Quellix/5.2/upgrade.inf"));
    EXPECT_EQ(u->SecondUpgrader().options().versionNumber, 17);
    EXPECT_EQ(u->FirstInfoFileURL(), QStringLiteral("http://v/Quellix/cs_2015/upgrade.inf"));
    EXPECT_EQ(u->FirstUpgrader().options().versionNumber, TDMSysUpgrade::FirstUpgraderNumber);
}

TEST_F(UpgradeFixture, AutomaticCheckAtStartNeverShowsAMessage)
{
    auto u = make(unreachable());
    u->CheckFirst();
    auto v = make(server.base());
    server.publish(QStringLiteral("Quellix/cs_2015"), 150, makePackage({{QStringLiteral("a"), "a"}}));
    v->CheckFirst();
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(UpgradeFixture, UserRequestShowsUnreachableOnceOnly)
{
    auto u = make(unreachable());
    u->UserCheckFirst();
    EXPECT_EQ(shown, QStringList{QStringLiteral("服务器连接失败！")});
    u->CheckFirst();
    EXPECT_EQ(shown.size(), 1);
    server.publish(QStringLiteral("Quellix/cs_2015"), 150, makePackage({{QStringLiteral("a"), "a"}}));
    auto v = make(server.base());
    v->UserCheckFirst();
    EXPECT_EQ(shown.last(), QStringLiteral("管理系统是最新的版本！"));
}

TEST_F(UpgradeFixture, SecondUpgraderMessages)
{
    make(unreachable())->UpgraderCheckNow();
    server.publish(QStringLiteral("VerUpgrade/Quellix/5.2"), 17, makePackage({{QStringLiteral("a"), "a"}}));
    make(server.base())->UpgraderCheckNow();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("升级服务器连接失败！"), QStringLiteral("当前已是最新的版本！")}));
}

TEST_F(UpgradeFixture, UpgradeReplacesFilesOnlyAfterYesAndKeepsTheOldOnes)
{
    writeFile(install.filePath(QStringLiteral("quellix")), "old program");
    writeFile(install.filePath(QStringLiteral("keep.txt")), "untouched");
    const QByteArray package = makePackage({{QStringLiteral("quellix"), "new program"},
                                            {QStringLiteral("templates/bill.tpl"), "new template"}});
    server.publish(QStringLiteral("VerUpgrade/Quellix/5.2"), 18, package);

    answer = false;
    make(server.base())->UpgraderCheckNow();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readFile(install.filePath(QStringLiteral("quellix"))), QByteArray("old program"));

    answer = true;
    auto u = make(server.base());
    u->UpgraderCheckNow();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(readFile(install.filePath(QStringLiteral("quellix"))), QByteArray("new program"));
    EXPECT_EQ(readFile(install.filePath(QStringLiteral("templates/bill.tpl"))), QByteArray("new template"));
    EXPECT_EQ(readFile(install.filePath(QStringLiteral("keep.txt"))), QByteArray("untouched"));
    const QString kept = rollback.filePath(QStringLiteral("5.2.0.17"));
    EXPECT_EQ(readFile(kept + QStringLiteral("/quellix")), QByteArray("old program"));
    EXPECT_EQ(log, QStringList{QStringLiteral("2:软件自助升级完成，升级前版本号：5.2.0.17")});
    EXPECT_TRUE(shown.isEmpty());
    // No staging file is left beside the program.
    EXPECT_EQ(QDir(install.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    OnlineUpgrader::Rollback(kept, install.path());
    EXPECT_EQ(readFile(install.filePath(QStringLiteral("quellix"))), QByteArray("old program"));
    EXPECT_FALSE(QFileInfo::exists(install.filePath(QStringLiteral("templates/bill.tpl"))));
}

TEST_F(UpgradeFixture, PackageThatDoesNotMatchItsHashChangesNothing)
{
    writeFile(install.filePath(QStringLiteral("quellix")), "old program");
    server.publish(QStringLiteral("VerUpgrade/Quellix/5.2"), 18, makePackage({{QStringLiteral("quellix"), "evil"}}),
                   QByteArray(64, '0'));
    make(server.base())->UpgraderCheckNow();
    EXPECT_EQ(readFile(install.filePath(QStringLiteral("quellix"))), QByteArray("old program"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("升级包校验失败，没有做任何更改")});
    EXPECT_EQ(QDir(install.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(UpgradeFixture, EntriesThatLeaveTheFolderAreRefusedBeforeAnythingIsWritten)
{
    for (const char *name : {"../evil", "/abs/evil", "a/../../evil", "c:evil", "a\\evil"}) {
        const QByteArray package = makePackage({{QStringLiteral("good"), "g"}, {QString::fromUtf8(name), "e"}});
        EXPECT_THROW(OnlineUpgrader::Install(packageFile(rollback, package), install.path(), rollback.path()), Exception)
            << name;
        EXPECT_FALSE(QFileInfo::exists(install.filePath(QStringLiteral("good")))) << name;
    }
    EXPECT_THROW(OnlineUpgrader::Install(packageFile(rollback, "not a zip"), install.path(), rollback.path()), Exception);
}

TEST_F(UpgradeFixture, FailedReplacementPutsEveryFileBack)
{
    writeFile(install.filePath(QStringLiteral("a")), "old a");
    // "b" is a folder in the program's folder: the new file "b" cannot take its place.
    QDir(install.path()).mkpath(QStringLiteral("b/inner"));
    writeFile(install.filePath(QStringLiteral("b/inner/x")), "x");
    const QByteArray package = makePackage({{QStringLiteral("a"), "new a"}, {QStringLiteral("c"), "new c"},
                                            {QStringLiteral("b"), "new b"}});
    EXPECT_THROW(OnlineUpgrader::Install(packageFile(rollback, package), install.path(), rollback.path()), Exception);
    EXPECT_EQ(readFile(install.filePath(QStringLiteral("a"))), QByteArray("old a"));
    EXPECT_FALSE(QFileInfo::exists(install.filePath(QStringLiteral("c"))));
    EXPECT_EQ(readFile(install.filePath(QStringLiteral("b/inner/x"))), QByteArray("x"));
}

TEST_F(UpgradeFixture, ServerRefusesPathsOutsideTheUpgradeFolder)
{
    writeFile(server.data.filePath(QStringLiteral("secret.txt")), "secret");
    httplib::Client client("127.0.0.1", server.port);
    for (const char *path : {"/Quellix/../secret.txt", "/Quellix/%2e%2e/secret.txt", "/VerUpgrade/.hidden"}) {
        auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_NE(res->status, 200) << path;
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << path;
    }
}

TEST_F(UpgradeFixture, InformationThatIsUnsignedOrWronglySignedIsRefused)
{
    writeFile(install.filePath(QStringLiteral("quellix")), "old program");
    const QByteArray package = makePackage({{QStringLiteral("quellix"), "evil"}});
    const QByteArray otherKey = UpgradeInfo::NewSecretKey();
    const QString unsignedText = QStringLiteral("升级信息没有签名，已拒绝升级");
    const QString wrongText = QStringLiteral("升级信息的签名不正确，已拒绝升级");
    const struct
    {
        const char *what;
        std::function<void(UpgradeInfo &)> edit;
        QString shown;
    } cases[] = {
        {"unsigned", [](UpgradeInfo &i) { i.signature.clear(); }, unsignedText},
        {"another key", [&](UpgradeInfo &i) { i.Sign(otherKey); }, wrongText},
        {"number raised", [](UpgradeInfo &i) { i.number = 99; }, wrongText},
        {"version changed", [](UpgradeInfo &i) { i.version = QStringLiteral("9.9.9.9"); }, wrongText},
        {"size changed", [](UpgradeInfo &i) { i.size += 1; }, wrongText},
        {"digest changed", [](UpgradeInfo &i) { i.sha256[0] = char(i.sha256[0] ^ 1); }, wrongText},
    };
    for (const auto &c : cases) {
        shown.clear();
        server.publish(QStringLiteral("VerUpgrade/Quellix/5.2"), 18, package, {}, c.edit);
        make(server.base())->UpgraderCheckNow();
        EXPECT_EQ(shown, QStringList{c.shown}) << c.what;
        EXPECT_EQ(asked, 0) << c.what;
        EXPECT_EQ(readFile(install.filePath(QStringLiteral("quellix"))), QByteArray("old program")) << c.what;
    }
    // A program without a usable key trusts nothing.
    shown.clear();
    server.publish(QStringLiteral("VerUpgrade/Quellix/5.2"), 18, package);
    auto u = make(server.base());
    u->SetPublicKey(QByteArray("short"));
    u->UpgraderCheckNow();
    EXPECT_EQ(shown, QStringList{QStringLiteral("升级公钥设置有误，不能检查升级信息")});
}

TEST(UpgradePublicKeySetting, DefaultUnlessConfigNamesAnother)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    EXPECT_EQ(TDMSysUpgrade::PublicKeySetting(config), QByteArray::fromBase64(TDMSysUpgrade::DefaultPublicKey().toLatin1()));
    EXPECT_EQ(TDMSysUpgrade::PublicKeySetting(config).size(), 32);
    writeFile(config, "[Online]\r\nUpgradePublicKey=" + testPublicKey().toBase64() + "\r\n");
    EXPECT_EQ(TDMSysUpgrade::PublicKeySetting(config), testPublicKey());
    writeFile(config, "[Online]\r\nUpgradePublicKey=not a key\r\n");
    EXPECT_TRUE(TDMSysUpgrade::PublicKeySetting(config).isEmpty());
}

TEST_F(UpgradeFixture, ServerWithoutInformationMeansNoUpdateNotNoConnection)
{
    // The server runs but has no upgrade.inf: 404.
    auto u = make(server.base());
    u->UpgraderCheckNow();
    u->UserCheckFirst();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("当前已是最新的版本！"), QStringLiteral("管理系统是最新的版本！")}));
}

TEST_F(UpgradeFixture, PackageLongerThanAnnouncedIsCutOffAndChangesNothing)
{
    writeFile(install.filePath(QStringLiteral("quellix")), "old program");
    const QByteArray package = makePackage({{QStringLiteral("quellix"), noise(300000)}});
    // Signed for a short package; the server sends a longer one.
    server.publish(QStringLiteral("VerUpgrade/Quellix/5.2"), 18, package, {}, [](UpgradeInfo &i) {
        i.size = 1000;
        i.Sign(testSecretKey());
    });
    make(server.base())->UpgraderCheckNow();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("下载的内容超过 1000 字节"))) << shown[0].toStdString();
    EXPECT_EQ(readFile(install.filePath(QStringLiteral("quellix"))), QByteArray("old program"));
    // Neither the download nor a staged file is left behind.
    EXPECT_EQ(QDir(install.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(QDir(rollback.path()).entryList({QStringLiteral("download-*")}, QDir::Files).isEmpty());
}

TEST_F(UpgradeFixture, DownloadStreamsToAFileWithinItsLimit)
{
    const QByteArray package = makePackage({{QStringLiteral("big"), noise(2 * 1024 * 1024)}});
    ASSERT_GT(package.size(), 2 * 1024 * 1024);
    server.publish(QStringLiteral("VerUpgrade/Quellix/5.2"), 18, package);
    const QString url = server.base() + QStringLiteral("/VerUpgrade/Quellix/5.2/pkg.zip");
    const QString file = rollback.filePath(QStringLiteral("download.zip"));
    OnlineUpgrader::DownloadToFile(url, 10000, file, package.size());
    EXPECT_EQ(readFile(file), package);
    EXPECT_THROW(OnlineUpgrader::DownloadToFile(url, 10000, file, package.size() - 1), Exception);
    // An information file is small; a long answer is no information file.
    EXPECT_THROW(OnlineUpgrader::Download(url, 10000), Exception);
}

TEST(SignUpgradeTool, MakesAKeySignsAPackageAndTheProgramAcceptsIt)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("signing.key"));
    auto run = [](const QStringList &args) {
        QProcess tool;
        tool.start(QStringLiteral(QUELLIX_SIGN_TOOL), args);
        EXPECT_TRUE(tool.waitForFinished(60000));
        return std::make_pair(tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()).trimmed());
    };
    const auto [made, publicKey] = run({QStringLiteral("keygen"), key});
    ASSERT_EQ(made, 0);
    EXPECT_EQ(QFileInfo(key).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // An existing key is never replaced.
    const QByteArray keyText = readFile(key);
    EXPECT_NE(run({QStringLiteral("keygen"), key}).first, 0);
    EXPECT_EQ(readFile(key), keyText);

    const QString package = dir.filePath(QStringLiteral("Quellix-5.2.0.18.zip"));
    writeFile(package, makePackage({{QStringLiteral("quellix"), "new"}}));
    ASSERT_EQ(run({QStringLiteral("sign"), key, package, QStringLiteral("5.2.0.18"), QStringLiteral("18")}).first, 0);
    const UpgradeInfo info = UpgradeInfo::Parse(readFile(dir.filePath(QStringLiteral("upgrade.inf"))));
    EXPECT_EQ(info.package, QStringLiteral("Quellix-5.2.0.18.zip"));
    EXPECT_EQ(info.number, 18);
    EXPECT_NO_THROW(info.Verify(QByteArray::fromBase64(publicKey.toLatin1())));
    EXPECT_NO_THROW(OnlineUpgrader::VerifyPackage(package, info));
    EXPECT_EQ(run({QStringLiteral("verify"), publicKey, dir.filePath(QStringLiteral("upgrade.inf")), package}).first, 0);
    EXPECT_NE(run({QStringLiteral("verify"), testPublicKey().toBase64(), dir.filePath(QStringLiteral("upgrade.inf")),
                   package}).first,
              0);
}

// A package the disk cannot take is told as a full disk (or a disk error),
// never in the system's English nor as a package that failed its check.
TEST_F(UpgradeFixture, ADownloadTheDiskRefusesIsToldInTheProgramsWords)
{
    QUELLIX_UNDER_FAILWRITE();
    const QByteArray package = makePackage({{QStringLiteral("big"), noise(512 * 1024)}});
    server.publish(QStringLiteral("VerUpgrade/Quellix/5.2"), 18, package);
    const QString url = server.base() + QStringLiteral("/VerUpgrade/Quellix/5.2/pkg.zip");
    const QString file = rollback.filePath(QStringLiteral("download.zip"));
    struct Case
    {
        const char *error;
        bool sticky;
        const char *says;
    };
    // Not sticky: the disk has room again by the time the program looks, so
    // only what the system said to the failed write tells the cause.
    const Case cases[] = {{"ENOSPC", true, "磁盘空间不足"}, {"EIO", true, "磁盘读写错误"}, {"ENOSPC", false, "磁盘空间不足"}};
    for (const auto &[error, sticky, says] : cases) {
        SCOPED_TRACE(std::string(error) + (sticky ? " sticky" : " once"));
        QString told;
        {
            // The folder stays full: so does what the program tries in it.
            // From the first write: a package that arrives at once may be
            // written in one piece.
            failwrite::Scope scope(rollback.path() + QStringLiteral("/*"));
            scope.ops(QStringLiteral("write")).nth(1).sticky(sticky).error(QLatin1String(error)).arm();
            try {
                OnlineUpgrader::DownloadToFile(url, 10000, file, package.size());
            } catch (const Exception &e) {
                told = e.message();
            }
            ASSERT_TRUE(scope.failed());
        }
        EXPECT_TRUE(told.contains(QString::fromUtf8(says))) << told.toStdString();
        EXPECT_FALSE(told.contains(QLatin1String("No space")) || told.contains(QLatin1String("error"))) << told.toStdString();
    }
}

// The quiet check at the start finds an upgrade and the user says yes: a
// download the full disk refuses is then told, with its cause, not only
// written to the log.
TEST_F(UpgradeFixture, AnAgreedUpgradeThatTheFullDiskRefusesIsTold)
{
    QUELLIX_UNDER_FAILWRITE();
    writeFile(install.filePath(QStringLiteral("quellix")), "old program");
    server.publish(QStringLiteral("Quellix/cs_2015"), TDMSysUpgrade::FirstUpgraderNumber + 1,
                   makePackage({{QStringLiteral("quellix"), noise(256 * 1024)}}));
    auto u = make(server.base());
    {
        failwrite::Scope scope(rollback.path() + QStringLiteral("/*"));
        scope.ops(QStringLiteral("write")).nth(1).arm();
        u->CheckFirst();
        ASSERT_TRUE(scope.failed());
    }
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.first().contains(QStringLiteral("磁盘空间不足"))) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(QStringLiteral("升级没有完成"))) << shown.first().toStdString();
    EXPECT_EQ(readFile(install.filePath(QStringLiteral("quellix"))), QByteArray("old program"));

    // Said no: nothing is told, as before.
    answer = false;
    shown.clear();
    make(server.base())->CheckFirst();
    EXPECT_TRUE(shown.isEmpty());
}
