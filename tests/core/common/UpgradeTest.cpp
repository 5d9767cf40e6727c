#include "Exceptions.h"
#include "HttpRouteRegistry.h"
#include "OnlineUpgrader.h"
#include "ProgramVersion.h"
#include "TDMSysUpgrade.h"
#include "UpgradeInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>
#include <zip.h>

#include <thread>

using namespace quellix;

namespace {

// A zip package in memory of name -> content.
QByteArray makePackage(const QList<std::pair<QString, QByteArray>> &files)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zip"));
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    std::vector<QByteArray> keep;
    for (const auto &[name, content] : files) {
        keep.push_back(content);
        zip_source_t *s = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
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

// The stand-in's upgrade routes on a server of their own.
struct UpgradeServer
{
    QTemporaryDir data;
    httplib::Server http;
    std::thread thread;
    int port = 0;

    UpgradeServer()
    {
        HttpRouteRegistry::instance().install(http, {data.path()});
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~UpgradeServer()
    {
        http.stop();
        thread.join();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    void publish(const QString &folder, int number, const QByteArray &package, const QByteArray &announcedHash = {})
    {
        const QByteArray hash =
            announcedHash.isEmpty() ? QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() : announcedHash;
        writeFile(data.filePath(QStringLiteral("upgrade/") + folder + QStringLiteral("/pkg.zip")), package);
        writeFile(data.filePath(QStringLiteral("upgrade/") + folder + QStringLiteral("/upgrade.inf")),
                  "[Upgrade]\nVersion=5.2.0." + QByteArray::number(number) + "\nNumber=" + QByteArray::number(number) +
                      "\nPackage=pkg.zip\nSHA256=" + hash + "\n");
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

    std::unique_ptr<TDMSysUpgrade> make(const QString &base, const QString &version = QStringLiteral("5.2.0.17"))
    {
        auto u = std::make_unique<TDMSysUpgrade>(base, base, version, install.path(), rollback.path());
        u->OnShowMessage = [this](const QString &t) { shown << t; };
        u->OnAskQuestion = [this](const QString &q) {
            ++asked;
            EXPECT_EQ(q, TDMSysUpgrade::BeginUpgradeQuestion());
            return answer;
        };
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
        EXPECT_THROW(OnlineUpgrader::Install(package, install.path(), rollback.path()), Exception) << name;
        EXPECT_FALSE(QFileInfo::exists(install.filePath(QStringLiteral("good")))) << name;
    }
    EXPECT_THROW(OnlineUpgrader::Install("not a zip", install.path(), rollback.path()), Exception);
}

TEST_F(UpgradeFixture, FailedReplacementPutsEveryFileBack)
{
    writeFile(install.filePath(QStringLiteral("a")), "old a");
    // "b" is a folder in the program's folder: the new file "b" cannot take its place.
    QDir(install.path()).mkpath(QStringLiteral("b/inner"));
    writeFile(install.filePath(QStringLiteral("b/inner/x")), "x");
    const QByteArray package = makePackage({{QStringLiteral("a"), "new a"}, {QStringLiteral("c"), "new c"},
                                            {QStringLiteral("b"), "new b"}});
    EXPECT_THROW(OnlineUpgrader::Install(package, install.path(), rollback.path()), Exception);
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
